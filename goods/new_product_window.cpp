/*
 * Enters goods rows one at a time. create_controls lays out the boxes in two columns of rows, and
 * connect_controls wires each button pair, the name-to-pinyin update and the sale-to-member price
 * copy. A save checks the required boxes, inserts the row under a please-wait, and on success
 * empties the form for the next item. The category and supplier boxes are filled when the window
 * is first shown and again whenever the category or supplier window reports an addition.
 */
#include "new_product_window.h"

#include "category_window.h"
#include "database.h"
#include "first_read.h"
#include "goods_form.h"
#include "goods_tables.h"
#include "look_up_failure.h"
#include "till_widgets.h"
#include "pinyin.h"
#include "reentry_guard.h"
#include "shop_settings.h"
#include "supplier_window.h"
#include "text_box.h"
#include "texts.h"
#include "window_opener.h"
#include "window_parts.h"
#include "window_read.h"

#include <QComboBox>
#include <QEvent>
#include <QPushButton>
#include <QRadioButton>

namespace kasvel {
namespace {

// Shown for 700 ms when any one of the required boxes is empty, whichever it is.
constexpr const char* kRequiredMessage =
    "商品条码，商品名称，进货价，销售价，进货量不得为空，请填写完整！";

// The boxes a goods row cannot be saved without: barcode, purchase price,
// name, sale price, quantity bought in.
constexpr TextBox* GoodsBoxes::*kRequiredBoxes[] = {
    &GoodsBoxes::barcode, &GoodsBoxes::purchase_price, &GoodsBoxes::name,
    &GoodsBoxes::sale_price, &GoodsBoxes::stock};

constexpr int kNewRowHeight = 30;
constexpr int kNewRowStep = 50;
constexpr int kNewTop = 30;

// Rows are 50 pixels apart from y = 30: row 3 is at 30 + 3 × 50 = 180 and row 6, the member price,
// at 330, leaving y = 380 free for the goods flags.
int row_y(int row) { return kNewTop + row * kNewRowStep; }

}  // namespace

NewProductWindow::NewProductWindow(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services) {
  setObjectName("NewProductWindow");
  // The layout uses absolute pixel positions, so the size is fixed to keep every control inside
  // the window.
  setFixedSize(770, 589);
  create_controls();
  connect_controls();
  set_shop_title(*this, m_services.settings(), "商品增加");
  // The constructor does not read the database; the boxes are filled on the first showing.
  read_once_shown(*this, [this] { reload_goods_category_box(); });
}

void NewProductWindow::create_controls() {
  m_boxes = make_goods_boxes(this, kNewProductBoxes);
  // Column 0 starts at x = 20 and column 1 at x = 390, with a 90-pixel caption and the box 95
  // pixels to its right. For example, place(1, 2, …) puts the caption at (390, 130) and the box at
  // (485, 130).
  auto place = [this](int column, int row, const char* caption, QWidget* box, int width) {
    const int x = column == 0 ? 20 : 390;
    make_label(this, caption, {x, row_y(row), 90, kNewRowHeight});
    box->setGeometry(x + 95, row_y(row), width, kNewRowHeight);
  };
  m_category = make_name_box(this, "组合框1");
  m_supplier = make_name_box(this, "组合框2");

  place(0, 0, "条    码：", m_boxes.barcode, 170);
  place(0, 1, "品    名：", m_boxes.name, 230);
  place(0, 2, "分    类：", m_category, 170);
  place(0, 3, "拼 音 码：", m_boxes.pinyin, 230);
  place(0, 4, "供 货 商：", m_supplier, 170);
  place(0, 5, "生 产 期：", m_boxes.production_date, 230);
  place(1, 0, "进 货 价：", m_boxes.purchase_price, 190);
  place(1, 1, "销 售 价：", m_boxes.sale_price, 230);
  place(1, 2, "进 货 量：", m_boxes.stock, 230);
  place(1, 3, "库存上线：", m_boxes.stock_upper, 205);
  place(1, 4, "库存下线：", m_boxes.stock_lower, 205);
  place(1, 5, "保质期/天", m_boxes.shelf_life, 205);
  place(1, 6, "会 员 价：", m_boxes.member_price, 230);
  m_boxes.remark->setGeometry(20, 430, 730, 34);

  // The plain and picture buttons share one geometry. Both generate a code, but only the picture
  // button then moves the focus to the name box.
  m_generate = make_button(this, "按钮1", "生成", {290, row_y(0), 55, kNewRowHeight});
  m_generate_picture = make_picture_button(this, "图形按钮1", "生成", {290, row_y(0), 55, kNewRowHeight});
  m_add_category = {
      make_button(this, "按钮2", "新增", {290, row_y(2), 55, kNewRowHeight}),
      make_picture_button(this, "图形按钮2", "新增", {290, row_y(2), 55, kNewRowHeight})};
  m_add_supplier = {
      make_button(this, "按钮3", "新增", {290, row_y(4), 55, kNewRowHeight}),
      make_picture_button(this, "图形按钮3", "新增", {290, row_y(4), 55, kNewRowHeight})};
  m_confirm = {make_button(this, "按钮4", "确认", {230, 500, 120, 40}),
               make_picture_button(this, "图形按钮5", "确认", {230, 500, 120, 40})};
  m_cancel = {make_button(this, "按钮5", "取消", {420, 500, 120, 40}),
              make_picture_button(this, "图形按钮4", "取消", {420, 500, 120, 40})};
  m_peek = make_picture_button(this, "图形按钮6", "显", {680, row_y(0), 35, kNewRowHeight});

  // The purchase price is masked and shows its digits only while the peek button is held.
  mask_with_at_sign(m_boxes.purchase_price);
  show_while_held(m_peek, m_boxes.purchase_price);

  SpinButtons* const spins[] = {new SpinButtons("调节器1", m_boxes.stock_upper, this),
                                new SpinButtons("调节器2", m_boxes.stock_lower, this),
                                new SpinButtons("调节器3", m_boxes.shelf_life, this)};
  // The three spinners sit at x = 690 on rows 3 to 5, beside the upper limit, lower limit and
  // shelf-life boxes.
  for (int i = 0; i < 3; ++i) spins[i]->setGeometry(690, row_y(3 + i), 25, kNewRowHeight);

  m_flags = new GoodsFlags(this);
  place_goods_flags(this, *m_flags, {{{20, 380}, {260, 380}, {500, 380}}, 90, 95, 160, kNewRowHeight});
}

void NewProductWindow::connect_controls() {
  connect(m_generate, &QPushButton::clicked, this, [this] { generate_goods_code(); });
  connect(m_generate_picture, &QPushButton::clicked, this, [this] {
    generate_goods_code();
    m_boxes.name->setFocus();
  });
  connect_clicks(this, m_add_category, [this] { open_category_window(); });
  connect_clicks(this, m_add_supplier, [this] { open_supplier_window(); });
  connect_clicks(this, m_confirm, [this] { save_new_goods(); });
  connect_clicks(this, m_cancel, [this] { reject(); });

  connect(m_boxes.name, &TextBox::changed, this, [this] { update_pinyin_code(); });
  // The member price follows the sale price until it is typed over, and
  // again at the next change of the sale price.
  connect(m_boxes.sale_price, &TextBox::changed, this,
          [this](const QString& text) { m_boxes.member_price->set_text(text); });

  // The barcode box gets its select-all on focus through eventFilter rather than on mouse release
  // like the other boxes.
  m_boxes.barcode->installEventFilter(this);
  for (TextBox* box : m_boxes.all()) select_all_on_release(box);
  select_all_on_release(m_category);
  select_all_on_release(m_supplier);
}

bool NewProductWindow::eventFilter(QObject* watched, QEvent* event) {
  // Only the barcode's focus-in is acted on; every event still goes on to the base filter.
  if (watched == m_boxes.barcode && event->type() == QEvent::FocusIn) m_boxes.barcode->selectAll();
  return QDialog::eventFilter(watched, event);
}

void NewProductWindow::update_pinyin_code() {
  // ASCII passes through and is upper-cased too, so a name of "Cola 1L" gives "COLA 1L".
  m_boxes.pinyin->set_text(to_upper_case(pinyin_initials(m_boxes.name->text_utf8())));
}

void NewProductWindow::reload_goods_category_box() {
  // When the read fails, no fill happens.
  if (const auto read = read_for_goods_editor(m_services))
    fill_goods_name_boxes(goods_form(), *read);
}

void NewProductWindow::reload_goods_supplier_box() {
  const DbHandle db = m_services.databases.store_db;
  const NamedRows suppliers = read_waiting(m_services, [&] { return all_suppliers(db); });
  if (!suppliers) tell_look_up_failure(m_services.messages, "供货商", db);
  fill_name_box(m_supplier, suppliers);
}

void NewProductWindow::generate_goods_code() {
  const DbHandle db = m_services.databases.store_db;
  const auto code = read_waiting(m_services, [&] { return unused_goods_code(db); });
  // A code nobody could check may be another goods' barcode: the box keeps
  // what it holds.
  if (!code) tell_look_up_failure(m_services.messages, "商品", db);
  else m_boxes.barcode->set_text(*code);
}

void NewProductWindow::open_category_window() {
  // The window lives on the stack, so the connection lasts only while the modal window is open.
  // Each addition reloads the boxes at once.
  CategoryWindow window(m_services, this);
  connect(&window, &CategoryWindow::category_added, this,
          [this] { reload_goods_category_box(); });
  m_services.opener.open_modal(window);
}

void NewProductWindow::open_supplier_window() {
  SupplierWindow window(m_services, this);
  connect(&window, &SupplierWindow::supplier_added, this,
          [this] { reload_goods_supplier_box(); });
  m_services.opener.open_modal(window);
}

void NewProductWindow::save_new_goods() {
  // A click during the toasts must not insert the goods a second time.
  ReentryGuard guard(m_saving);
  // A second entry while a save is running returns here without doing anything.
  if (!guard) return;

  PleaseWait wait(m_services.please_wait, m_services.databases);
  // The boxes are checked in table order and the first empty one stops the save. The focus goes to
  // the barcode whichever box was empty.
  for (TextBox* GoodsBoxes::*required : kRequiredBoxes) {
    if ((m_boxes.*required)->text().isEmpty()) {
      m_services.toast.show(kRequiredMessage, 700);
      m_boxes.barcode->setFocus();
      return;
    }
  }
  // The texts go in as typed: prices and quantities are not checked here.
  const GoodsRow row = read_goods_form(goods_form());
  const DbHandle db = m_services.databases.store_db;
  bool inserted = false;
  // inserted stays false unless the insert ran and reported ok.
  wait.run_serving_windows([&] { inserted = insert_goods(db, row).ok; });
  if (!inserted) {
    m_services.toast.show("添加失败！");
    m_boxes.barcode->setFocus();
    return;
  }
  m_services.toast.show("恭喜！添加成功！");
  // The window stays open, emptied, with the focus on the barcode ready for the next item.
  clear_for_next_goods();
  m_boxes.barcode->setFocus();
}

void NewProductWindow::clear_for_next_goods() {
  for (TextBox* box : m_boxes.all()) box->set_text(QString());
  // Both the selection and the typed text are cleared so that the editable box shows nothing.
  m_category->setCurrentIndex(-1);
  m_category->setEditText({});
  m_supplier->setCurrentIndex(-1);
  m_supplier->setEditText({});
  m_flags->reset();
}

}  // namespace kasvel
