#pragma once
// Controls shared by the windows that show one goods row in boxes (new
// product, product manager, product edit): where each column sits, the
// three flag radio pairs with their hidden boxes, the spin buttons, the
// masked purchase price, and the category and supplier lists.

#include "goods_tables.h"

#include <QObject>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QAbstractButton;
class QComboBox;
class QImage;
class QLabel;
class QPushButton;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace kasvel {

class TextBox;

// The edit boxes a window shows one goods row in, by the column each shows
// (the category and supplier are combo boxes of the window's own).
struct GoodsBoxes {
  TextBox* barcode = nullptr;
  TextBox* purchase_price = nullptr;
  TextBox* name = nullptr;
  TextBox* sale_price = nullptr;
  TextBox* stock = nullptr;
  TextBox* pinyin = nullptr;
  TextBox* stock_upper = nullptr;
  TextBox* stock_lower = nullptr;
  TextBox* production_date = nullptr;
  TextBox* shelf_life = nullptr;
  TextBox* member_price = nullptr;
  TextBox* remark = nullptr;

  // The twelve boxes, in the order of the fields above.
  std::vector<TextBox*> all() const;
};

// One edit box of a goods window: its object name and the field of
// GoodsBoxes it shows; none for the window's own box (the quantity of a
// stock move).
struct GoodsBoxName {
  const char* name;
  TextBox* GoodsBoxes::*field = nullptr;
};

// The edit boxes of each goods window in the order the window makes them,
// which is the order the keyboard moves through them.
inline constexpr GoodsBoxName kNewProductBoxes[] = {
    {"编辑框1", &GoodsBoxes::barcode},     {"编辑框2", &GoodsBoxes::purchase_price},
    {"编辑框3", &GoodsBoxes::name},        {"编辑框4", &GoodsBoxes::sale_price},
    {"编辑框5", &GoodsBoxes::stock},       {"编辑框6", &GoodsBoxes::pinyin},
    {"编辑框7", &GoodsBoxes::stock_upper}, {"编辑框8", &GoodsBoxes::stock_lower},
    {"编辑框9", &GoodsBoxes::shelf_life},  {"编辑框10", &GoodsBoxes::production_date},
    {"编辑框11", &GoodsBoxes::member_price}, {"编辑框12", &GoodsBoxes::remark}};
inline constexpr GoodsBoxName kProductManagerBoxes[] = {
    {"编辑框2", &GoodsBoxes::barcode},       {"编辑框3", &GoodsBoxes::name},
    {"编辑框4", &GoodsBoxes::purchase_price}, {"编辑框5", &GoodsBoxes::sale_price},
    {"编辑框6", &GoodsBoxes::stock},         {"编辑框7"},
    {"编辑框8", &GoodsBoxes::pinyin},        {"编辑框9", &GoodsBoxes::stock_upper},
    {"编辑框10", &GoodsBoxes::stock_lower},  {"编辑框11", &GoodsBoxes::production_date},
    {"编辑框12", &GoodsBoxes::shelf_life},   {"编辑框13", &GoodsBoxes::member_price},
    {"编辑框14", &GoodsBoxes::remark}};
inline constexpr GoodsBoxName kProductEditBoxes[] = {
    {"编辑框1", &GoodsBoxes::name},          {"编辑框2", &GoodsBoxes::barcode},
    {"编辑框3", &GoodsBoxes::purchase_price}, {"编辑框4", &GoodsBoxes::sale_price},
    {"编辑框5"},                             {"编辑框6", &GoodsBoxes::stock},
    {"编辑框7", &GoodsBoxes::pinyin},        {"编辑框8", &GoodsBoxes::stock_upper},
    {"编辑框10", &GoodsBoxes::stock_lower},  {"编辑框11", &GoodsBoxes::production_date},
    {"编辑框12", &GoodsBoxes::shelf_life},   {"编辑框13", &GoodsBoxes::member_price},
    {"编辑框14", &GoodsBoxes::remark}};

// Creates the edit boxes of `table` as children of `window`, in the
// table's order; the window's own box, if the table has one, is kept in
// `own` when given. They are placed by the window.
GoodsBoxes make_goods_boxes(QWidget* window, std::span<const GoodsBoxName> table,
                            TextBox** own = nullptr);

// Where a goods editor places its boxes: two columns of rows, a caption
// label before each box.
struct GoodsGrid {
  int left_x;
  int right_x;
  int label_width;
  int box_width;
  int top;
  int row_step;
  int row_height;
  int row_y(int row) const { return top + row * row_step; }
};

// Places the boxes of the product editors: on the left barcode, name,
// category, pinyin code, supplier, production date and member price; on the
// right purchase price, sale price, stock, stock limits and shelf life, the
// last three with the spin buttons "调节器1" to "调节器3" in their right
// ends, and the purchase price masked with the peek button `peek_name` in
// its right end, which it returns. The remark and the window's own boxes are
// left to it.
QPushButton* place_goods_editor_boxes(QWidget* window, const GoodsGrid& grid,
                                      const GoodsBoxes& boxes, QComboBox* category,
                                      QComboBox* supplier, const char* peek_name);

class GoodsFlags;
struct Services;

// The controls one window shows a goods row in, as that window made them.
// A control left null is not part of the form: it reads "" and is left
// alone.
struct GoodsForm {
  GoodsBoxes boxes;
  QComboBox* category = nullptr;
  QComboBox* supplier = nullptr;
  GoodsFlags* flags = nullptr;
  // The hidden box "ID1": it shows the row id of the goods shown and is
  // never read. The row a save or stock move goes to is the one the window
  // loaded and keeps.
  TextBox* id = nullptr;
  QPushButton* peek = nullptr;  // shows the purchase price while held
};

// The goods row as the form's controls and flags show it; its id is left
// empty, as the form does not hold it.
GoodsRow read_goods_form(const GoodsForm& form);

// Stores what the form shows over the row it was loaded with (the columns
// that changed, in the row of `loaded`'s id), under the please-wait notice,
// and says "保存成功！" or "保存失败！" by toast. True when it was stored.
bool save_goods_form(Services& services, const GoodsRow& loaded, const GoodsForm& form);

// Shows a goods row in the form: every edit box (the barcode too, through
// TextBox::set_text, so their handlers run), the category and supplier
// chosen by name (select_item_by_name; refill those lists first), the flags
// as the editors show them (exactly "启用" is on, anything else off) and
// the row id in the id box.
void show_goods_form(const GoodsForm& form, const GoodsRow& row);
// Empties the boxes of a goods row and the id box (the flags are left to
// the window); the barcode box too unless `keep_barcode`.
void empty_goods_form(const GoodsForm& form, bool keep_barcode);

// A spin step: the box's number (0 when it holds none) plus `delta`, as
// number text, and "0" for a result below zero.
std::string stepped_number_text(std::string_view text, int delta);

// The three goods flags of a window (0 status, 1 points, 2 discount): each
// on ("启用"), off ("禁用") or, in an emptied panel, not set. The flags are
// kept here; the radio pairs "单选框1"/"单选框2", "单选框4"/"单选框3" and
// "单选框6"/"单选框5" set and show them, and the hidden boxes "商品状态",
// "计算积分" and "允许打折" show their texts and are never read. After every
// click all three pairs are shown again, so the pairs act independently
// although the six radios share one window.
class GoodsFlags : public QObject {
 public:
  // Creates the boxes (hidden) and the radios as children of `window`, all
  // three flags on; place the radios with on_radio() and off_radio().
  explicit GoodsFlags(QWidget* window);

  // The "启用" and "禁用" radios of a flag.
  QRadioButton* on_radio(int flag) const { return m_on[flag]; }
  QRadioButton* off_radio(int flag) const { return m_off[flag]; }

  // Sets one flag and shows all three pairs again.
  void set_on(int flag, bool on);
  // The flag as a goods row stores it: "启用", "禁用", or "" when not set.
  std::string value(int flag) const;
  // All three on, and the radios with them.
  void reset();
  // All three not set: their boxes empty, the radios keep what they show.
  void clear();

 private:
  // The "启用" radio of each pair is checked exactly when its flag is on;
  // each box shows its flag's text.
  void show_flags();

  std::optional<bool> m_state[3];
  TextBox* m_boxes[3];
  QRadioButton* m_on[3];
  QRadioButton* m_off[3];
};

// The editor panel of the product windows: the goods boxes of `table` (the
// window's own kept in `own`), the category and supplier lists named
// `category` and `supplier`, and the hidden id box "ID1", placed on `grid`
// (place_goods_editor_boxes). The flags are left to the window.
GoodsForm make_goods_editor(QWidget* window, std::span<const GoodsBoxName> table, TextBox** own,
                            const char* category, const char* supplier, const GoodsGrid& grid,
                            const char* peek_name);

// Where a goods editor shows the three flag rows "商品状态：", "计算积分：" and
// "允许打折：": each caption's top left, its width, and how far right of the
// caption's left edge the on and off buttons (60 wide) stand.
struct GoodsFlagsPlace {
  QPoint caption_at[3];
  int caption_width;
  int on_x;
  int off_x;
  int height;
};
void place_goods_flags(QWidget* window, GoodsFlags& flags, const GoodsFlagsPlace& place);

// A pair of arrow buttons that steps the number in an edit box by 1 (the
// spin controls "调节器n"). The arrows are the child buttons "上" and "下".
class SpinButtons : public QWidget {
 public:
  SpinButtons(const char* name, QLineEdit* box, QWidget* parent);
  void step(int delta);

 private:
  QLineEdit* m_box;
};

// A masked purchase-price box: every character shows as an at sign, except
// while the left button is held on `peek`.
void mask_with_at_sign(QLineEdit* box);
void show_while_held(QAbstractButton* peek, QLineEdit* box);

// Refills a category or supplier combo box with the names, list and text
// emptied first; when the names could not be read, the box keeps its items
// and text.
void fill_name_box(QComboBox* box, const NamedRows& rows);

// What a goods editor shows a goods row with: the goods `look_up` found (an
// empty list without a look-up) and the category and supplier names its
// lists offer, each read answered.
struct GoodsEditorRead {
  GoodsRows goods;
  NamedRows categories;
  NamedRows suppliers;
};
// Reads them on the store connection in one wait that serves the windows
// (read_waiting). A read that failed is told ("无法查询商品…") and the
// reads after it are not sent; the result is then nothing, and the editor
// keeps what it showed.
std::optional<GoodsEditorRead> read_for_goods_editor(
    Services& services, const std::function<GoodsRows(const DbHandle&)>& look_up = {});
// Refills the form's category and supplier lists from a read that answered.
void fill_goods_name_boxes(const GoodsForm& form, const GoodsEditorRead& read);

// Selects the first item whose text begins with `text`, letters compared
// without case; with none, the box shows no item and an empty text.
void select_item_by_prefix(QComboBox* box, std::string_view text);

// Selects the first item whose text is exactly `text`; with none, no item
// is selected and an editable box shows `text` itself, so that a stored name
// that is no longer in the list is kept rather than changed on save.
void select_item_by_name(QComboBox* box, std::string_view text);

// The goods windows' buttons: a plain button, and the picture button that
// lies over it at the same place and does the same. A picture button
// created after its plain button covers it.
QPushButton* make_button(QWidget* parent, const char* name, const QString& caption,
                         const QRect& geometry);
QPushButton* make_picture_button(QWidget* parent, const char* name,
                                 const QString& caption, const QRect& geometry);
// A category or supplier box: editable, because a typed name need not be in
// the list (the text is what is stored), and typing adds nothing to the list.
QComboBox* make_name_box(QWidget* parent, const char* name);
// A caption label beside a box.
QLabel* make_label(QWidget* parent, const QString& text, const QRect& geometry);

// Shows a picture fitted into a picture box keeping its proportions; a null
// picture empties the box. A QR symbol is scaled with Qt::FastTransformation:
// smoothing would blur its module edges, and a blurred symbol scans worse.
void show_fitted(QLabel* box, const QImage& picture, Qt::TransformationMode mode);

// Selects a control's whole text when the left button is released on it
// (edit boxes, and the edit part of editable combo boxes).
void select_all_on_release(QWidget* control);

}  // namespace kasvel
