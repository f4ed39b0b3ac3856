#pragma once
// Enters one goods row. The window stays open after a save, emptied for the
// next goods item.

#include "goods_form.h"
#include "services.h"
#include "till_widgets.h"

#include <QDialog>

class QComboBox;
class QPushButton;

namespace kasvel {

class GoodsFlags;
class TextBox;

class NewProductWindow : public QDialog {
 public:
  explicit NewProductWindow(Services& services, QWidget* parent = nullptr);

  // Handlers (public so other windows and tests reach them).
  // Refill the category and supplier boxes, or the supplier box alone; a
  // read that failed is told and leaves the boxes as they were.
  void reload_goods_category_box();
  void reload_goods_supplier_box();
  // Fills the barcode box with a code no goods row carries yet; when that
  // cannot be told, it is told and the box keeps what it holds.
  void generate_goods_code();
  void save_new_goods();
  void open_category_window();
  void open_supplier_window();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Services& m_services;
  void create_controls();
  void connect_controls();
  void clear_for_next_goods();
  void update_pinyin_code();

  GoodsBoxes m_boxes;
  QComboBox* m_category = nullptr;
  QComboBox* m_supplier = nullptr;
  GoodsFlags* m_flags = nullptr;
  GoodsForm goods_form() const { return {m_boxes, m_category, m_supplier, m_flags, nullptr}; }
  QPushButton* m_generate = nullptr;
  QPushButton* m_generate_picture = nullptr;
  QPushButton* m_peek = nullptr;
  ButtonPair m_add_category;
  ButtonPair m_add_supplier;
  ButtonPair m_confirm;
  ButtonPair m_cancel;
  bool m_saving = false;
};

}  // namespace kasvel
