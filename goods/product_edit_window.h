#pragma once
// Edits one goods row found by its barcode: every column in a box, save,
// stock in and out, the stock records, and the Code 128 picture of the
// barcode, shown and kept as tiaomatel/<barcode>.jpg in the run directory.
//
// Once loaded, the goods is addressed by its row id: a save, a stock move
// and the reload after them act on that row even when other goods share
// its barcode or the user has edited the barcode box.

#include "goods_tables.h"
#include "services.h"
#include "stock_move.h"
#include "till_widgets.h"

#include <QDialog>

#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;

namespace kasvel {

class GoodsFlags;
class TextBox;

class ProductEditWindow : public QDialog {
 public:
  explicit ProductEditWindow(Services& services, QWidget* parent = nullptr);

  // Handlers (public so tests reach them).
  // Loads the first goods row carrying the barcode typed into "编辑框2"
  // (matched whole); a barcode no goods carries empties the boxes.
  void load_goods_by_barcode();
  void save_edited_goods();
  // Empties the boxes and forgets the loaded goods.
  void clear_goods_edit();
  // `checked`: the picture buttons, which do nothing while the barcode box
  // is empty.
  void move_goods_stock(StockDirection direction, bool checked);
  void open_stock_records();

 private:
  Services& m_services;
  bool m_moving_stock = false;  // a stock move runs (its toasts may take clicks)
  void create_controls();
  void connect_controls();
  // Shows the outcome of a look-up: the goods, or empty boxes when there was
  // none; a look-up that failed is told and leaves the boxes as they were.
  void load_goods(const std::function<GoodsRows(const DbHandle&)>& look_up);
  void reload_loaded_goods();
  void show_barcode_picture();
  void enable_stock_buttons();

  TextBox* m_quantity = nullptr;  // the stock to add or take
  // The editor panel: boxes, category and supplier lists, flags, the box
  // showing the id.
  GoodsForm m_form;
  GoodsForm goods_form() const { return m_form; }
  QLabel* m_picture = nullptr;
  // The action buttons in the order of the window's action list.
  ButtonPair m_actions[6];

  // The goods row as the boxes were filled from it, none after a clear or a
  // barcode no goods carries: its id is the row a save, a stock move and
  // the reload after them go to; a save writes only the columns the user
  // changed since; its category and supplier are selected again when the
  // lists are refilled.
  GoodsRow m_loaded;
  bool m_busy = false;
};

}  // namespace kasvel
