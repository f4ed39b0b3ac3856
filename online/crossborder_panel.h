#pragma once
// The cross-border panel (the group box "分组框1" of the till): the web
// shop's goods as five tiles a page, narrowed by category or by a name
// search, and the cross-border cart beside them with its order number,
// scan box, other-fee button and settle area. The till hosts it as a
// TillPanel and knows nothing else of it.
//
// The goods list is read apart, on a connection and a thread of its own,
// while the till is served; the pictures of a page are fetched on a worker
// of the panel's own, which gets a copy of the page's addresses and hands
// each picture back by a queued call. A page turned meanwhile makes the
// pictures of the old one be dropped (and the worker stop fetching them),
// so pages take effect one after the other.
//
// The order and payment windows reach the cart through cart() and the two
// order-number steps; the settle area opens the order window with this
// panel as where the request came from.

#include "crossborder_cart.h"
#include "crossborder_tiles.h"
#include "services.h"
#include "shop_goods.h"
#include "till_panel.h"

#include <QImage>
#include <QThreadPool>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;

namespace kasvel {

class PleaseWait;
class ReadConnections;
class TextBox;

class CrossBorderPanel : public TillPanel {
  Q_OBJECT

 public:
  CrossBorderPanel(Services& services, QWidget& till);
  ~CrossBorderPanel() override;

  // TillPanel.
  void set_panel_on(bool on) override;
  void place_controls(int till_width) override;
  void take_list_menu(QMenu& menu) override;

  // The cart, for the order and payment windows; the panel shows every
  // change made to it.
  CrossBorderCart& cart() { return m_cart; }
  const CrossBorderCart& cart() const { return m_cart; }
  // After a paid order: the cart emptied under a new order number.
  void start_new_crossborder_order();
  // A new order number for the same lines (the order window was closed).
  void renew_crossborder_order_number();

  // The goods behind the tiles, and where the pages stand.
  const std::vector<ShopGoods>& goods_list() const { return m_goods; }
  const CrossBorderPaging& paging() const { return m_paging; }

 signals:
  // Every picture of the page on show has been fetched (or has failed) and
  // set on its tile; at once for a list without goods.
  void page_drawn();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct PageFeed;

  void create_tiles();
  void create_paging_controls();
  void create_cart_area();
  void connect_controls();

  // ----- the goods and the pages -----
  // The web shop's goods as `read` reads them on the shop connection,
  // waited for serving the windows (a goods by its id); a read that failed
  // is told.
  ShopGoodsRows read_shop_goods(const std::function<ShopGoodsRows(const DbHandle&)>& read);
  // The goods `read` reads, on a shop connection of its own on a thread of
  // its own (it touches no control), as the new list; false (told, the list
  // and the page as they were) when it failed.
  bool list_shop_goods(const std::function<ShopGoodsRows(const DbHandle&)>& read);
  // The two reads of the panel switched on, each apart in `wait` on the
  // shop connection of `own`. This one reads the goods on sale and fills the
  // panel's goods list with them, from page 1: the new list, or an empty one
  // when the read failed (then false, and the caller tells it).
  bool load_crossborder_goods_on_sale(PleaseWait& wait, ReadConnections& own);
  // The other reads the categories (none when the read failed) and shows
  // nothing: show_crossborder_categories shows or tells them once the wait
  // is over.
  std::optional<std::vector<ShopCategory>> load_crossborder_categories(PleaseWait& wait,
                                                                        ReadConnections& own);
  // Fills the category list from a read that answered; one that failed (on
  // the connection `read_on`) is told and leaves the list as it is.
  void show_crossborder_categories(const std::optional<std::vector<ShopCategory>>& categories,
                                   const DbHandle& read_on);
  void load_crossborder_category_goods(int index);
  void search_crossborder_goods();
  // A new goods list, from page 1.
  void show_goods_list(std::vector<ShopGoods> goods);
  void reset_crossborder_paging();
  void show_first_crossborder_page();
  void show_next_crossborder_page();
  void show_previous_crossborder_page();
  // Texts of the page from row `first` at once, its pictures from the
  // worker; no page (first < 0) empties the tiles.
  void show_page(int first);
  void show_tile_picture(int generation, int tile, const QImage& picture);
  void confirm_crossborder_tile(int tile);

  // ----- the cart -----
  void add_crossborder_goods_by_id(const std::string& id);
  void add_scanned_crossborder_goods();
  void show_cart();
  int selected_cart_line() const;
  void edit_crossborder_cart_line();
  void delete_crossborder_cart_line();
  void clear_crossborder_cart();
  void open_other_fee_window();
  void open_crossborder_order();

  Services& m_services;
  CrossBorderCart m_cart;
  std::vector<ShopGoods> m_goods;
  std::vector<std::string> m_picture_addresses;  // one per goods
  CrossBorderPaging m_paging;
  // The goods each tile shows, by id ("" for a tile without goods, and
  // while the tiles wait for their first list); the tile's text only shows
  // it.
  std::array<std::string, kTilesPerPage> m_tile_goods_ids{};
  std::string m_selected_goods_id;  // of the tile clicked last
  std::shared_ptr<PageFeed> m_feed;
  QThreadPool m_fetcher;

  std::array<QLabel*, kTilesPerPage> m_tile_pictures{};
  std::array<QLabel*, kTilesPerPage> m_tile_texts{};
  QComboBox* m_categories = nullptr;
  TextBox* m_search = nullptr;
  QTreeWidget* m_goods_list = nullptr;
  QTreeWidget* m_cart_list = nullptr;
  QLabel* m_item_count = nullptr;
  QLabel* m_order_number = nullptr;
  QLabel* m_settle_area = nullptr;
  QLabel* m_total = nullptr;
  TextBox* m_scan = nullptr;
  QPushButton* m_other_fee = nullptr;
  QPushButton* m_search_button = nullptr;
  QPushButton* m_first_page = nullptr;
  QPushButton* m_previous_page = nullptr;
  QPushButton* m_next_page = nullptr;
  QPushButton* m_scan_button = nullptr;  // pressed by Enter in the scan box
  QMenu* m_list_menu = nullptr;
};

}  // namespace kasvel
