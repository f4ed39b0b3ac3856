#pragma once
// The administrators' goods window: every goods row in a ticked list,
// searched by barcode or by a part of the name; one goods row in a side
// panel to save, delete or move stock for; batch delete of the ticked rows.
//
// The panel always addresses the goods by its row id: names and barcodes
// repeat, so looking the goods up again by either could show, save or
// delete another goods row than the one the user chose.

#include "goods_tables.h"
#include "services.h"
#include "stock_move.h"

#include <QDialog>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kasvel {

class GoodsFlags;
class TextBox;

class ProductManagerWindow : public QDialog {
 public:
  explicit ProductManagerWindow(Services& services, QWidget* parent = nullptr);

  // Handlers (public so tests reach them).
  // Lists every goods row; false (told, the list as it was) when the read
  // failed.
  bool fill_goods_list();
  // Shows the goods of the chosen list row in the panel, looked up by id.
  void show_selected_goods();
  void search_goods();
  void save_goods_panel();
  void delete_selected_goods();
  void delete_ticked_goods();
  void move_goods_stock(StockDirection direction);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Services& m_services;
  bool m_moving_stock = false;  // a stock move runs (its toasts may take clicks)
  void create_controls();
  void create_panel();
  void connect_controls();

  // Lists the goods `read` reads on a store connection of its own (counting
  // the rows it makes, where it can, in its second argument); false (told,
  // the list as it was) when the read failed. `read` runs on a thread of its
  // own: it touches no control.
  using GoodsRead = std::function<GoodsRows(const DbHandle&, std::atomic<std::size_t>&)>;
  bool list_goods(const GoodsRead& read);
  void set_list_row(QTreeWidgetItem* item, const GoodsRow& row);
  // Takes the id by value: it is often the loaded row's own, which the
  // look-up replaces.
  void show_goods(std::string id);
  void empty_panel();
  void empty_search_box();
  bool goods_shown() const;

  int row_at(const QPoint& position) const;
  void drag_over(int row);
  void select_row(int row, bool selected);

  QTreeWidget* m_list = nullptr;
  QComboBox* m_search_kind = nullptr;
  TextBox* m_search = nullptr;
  TextBox* m_quantity = nullptr;  // the stock to add or take
  QPushButton* m_search_picture = nullptr;  // "图形按钮6", over "按钮1"
  QPushButton* m_search_button = nullptr;
  QPushButton* m_save = nullptr;
  QPushButton* m_delete = nullptr;
  QPushButton* m_increase = nullptr;
  QPushButton* m_decrease = nullptr;
  // The editor panel: boxes, category and supplier lists, flags, the box
  // showing the id.
  GoodsForm m_form;
  GoodsForm goods_form() const { return m_form; }
  QMenu* m_menu = nullptr;
  QCheckBox* m_all = nullptr;

  // The goods row as the panel was filled from it, none when the panel is
  // empty: its id is the row a save, a delete and a stock move go to, and a
  // save writes only the columns the user changed since.
  GoodsRow m_loaded;

  // Drag-ticking: the row where the left button went down, the row the
  // pointer last entered, and whether a drag is on.
  int m_drag_start = -1;
  int m_drag_last = -1;
  bool m_dragging = false;

  bool m_busy = false;
};

}  // namespace kasvel
