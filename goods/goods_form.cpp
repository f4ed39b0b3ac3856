/*
 * Builds and drives the goods editor windows. It makes the text boxes from a name table and places
 * them with the category and supplier combos on a two-column grid. It reads a GoodsRow from the
 * form and shows one back, and it keeps the three goods flags as radio pairs mirrored into hidden
 * text boxes. A window is typically made with make_goods_editor, read with read_for_goods_editor,
 * filled with fill_goods_name_boxes and show_goods_form, then saved with save_goods_form, given
 * the row as it was loaded. Every widget made here is parented to the window, and GoodsForm only
 * holds pointers to them.
 */
#include "goods_form.h"

#include "look_up_failure.h"
#include "numbers.h"
#include "please_wait.h"
#include "qt_text.h"
#include "services.h"
#include "text_box.h"
#include "window_read.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

namespace kasvel {
namespace {

// Index i of these three arrays is flag i: 0 status, 1 earns points, 2 discount, the order
// read_goods_form and show_goods_form use.
constexpr const char* kFlagBoxes[3] = {"商品状态", "计算积分", "允许打折"};
constexpr const char* kOnRadios[3] = {"单选框1", "单选框4", "单选框6"};
constexpr const char* kOffRadios[3] = {"单选框2", "单选框3", "单选框5"};

class SelectAllOnRelease : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Returns false so the control still gets the release and handles the click as usual. The
  // selection only adds to it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      if (auto* edit = qobject_cast<QLineEdit*>(watched)) edit->selectAll();
      else if (auto* combo = qobject_cast<QComboBox*>(watched); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    }
    return false;
  }
};

}  // namespace

// Returns the twelve text boxes; the category and supplier combos and the id box are not among
// them.
std::vector<TextBox*> GoodsBoxes::all() const {
  return {barcode,     purchase_price, name,           sale_price, stock,        pinyin,
          stock_upper, stock_lower,    production_date, shelf_life, member_price, remark};
}

// Each entry makes a TextBox named b.name on the window. An entry without a field goes to *own,
// the last one winning if several. With `own` null such a box is still made and parented but not
// returned.
GoodsBoxes make_goods_boxes(QWidget* window, std::span<const GoodsBoxName> table, TextBox** own) {
  GoodsBoxes boxes;
  for (const GoodsBoxName& b : table) {
    auto* box = new TextBox(b.name, window);
    if (b.field) boxes.*b.field = box;
    else if (own) *own = box;
  }
  return boxes;
}

QPushButton* place_goods_editor_boxes(QWidget* window, const GoodsGrid& g, const GoodsBoxes& boxes,
                                      QComboBox* category, QComboBox* supplier,
                                      const char* peek_name) {
  // Each box starts 4 pixels after its label. For example, with left_x 10 and label_width 80, the
  // box starts at x 94.
  auto place = [&](bool left, int row, const char* caption, QWidget* box) {
    const int x = left ? g.left_x : g.right_x;
    make_label(window, caption, {x, g.row_y(row), g.label_width, g.row_height});
    box->setGeometry(x + g.label_width + 4, g.row_y(row), g.box_width, g.row_height);
  };
  place(true, 0, "商品条码：", boxes.barcode);
  place(true, 1, "品    名：", boxes.name);
  place(true, 2, "分    类：", category);
  place(true, 3, "拼 音 码：", boxes.pinyin);
  place(true, 4, "供 货 商：", supplier);
  place(true, 5, "生 产 期：", boxes.production_date);
  place(true, 6, "会 员 价：", boxes.member_price);
  place(false, 0, "进 货 价：", boxes.purchase_price);
  place(false, 1, "销 售 价：", boxes.sale_price);
  place(false, 2, "库    存：", boxes.stock);
  place(false, 3, "库存上限：", boxes.stock_upper);
  place(false, 4, "库存下限：", boxes.stock_lower);
  place(false, 5, "保 质 期：", boxes.shelf_life);

  // The spin buttons and the peek button sit in the boxes' right ends.
  const int end = g.right_x + g.label_width + 4 + g.box_width;
  // Each of these boxes is narrowed by 24 so its 22-wide spin buttons fit at end-22. With
  // box_width 150, the box becomes 126 wide.
  for (auto [name, box, row] : {std::tuple{"调节器1", boxes.stock_upper, 3},
                                std::tuple{"调节器2", boxes.stock_lower, 4},
                                std::tuple{"调节器3", boxes.shelf_life, 5}}) {
    box->resize(g.box_width - 24, g.row_height);
    (new SpinButtons(name, box, window))->setGeometry(end - 22, g.row_y(row), 22, g.row_height);
  }
  // Narrowed by 38 to leave room for the 34-wide peek button at end-34 on row 0.
  boxes.purchase_price->resize(g.box_width - 38, g.row_height);
  QPushButton* peek =
      make_picture_button(window, peek_name, "显", {end - 34, g.row_y(0), 34, g.row_height});
  mask_with_at_sign(boxes.purchase_price);
  show_while_held(peek, boxes.purchase_price);
  return peek;
}

namespace {

// A missing box reads as "", so a form without some box stores an empty text in that column.
std::string text_of(const TextBox* box) { return box ? box->text_utf8() : std::string(); }
std::string text_of(const QComboBox* box) {
  return box ? box->currentText().toStdString() : std::string();
}
void show_text(TextBox* box, std::string_view text) {
  if (box) box->set_text(qs(text));
}

}  // namespace

// The row's id is left empty. Without flags the three flag columns stay "", and so does any flag
// that is unset (see GoodsFlags::clear).
GoodsRow read_goods_form(const GoodsForm& f) {
  const GoodsBoxes& b = f.boxes;
  GoodsRow row;
  row.barcode = text_of(b.barcode);
  row.purchase_price = text_of(b.purchase_price);
  row.name = text_of(b.name);
  row.sale_price = text_of(b.sale_price);
  row.category = text_of(f.category);
  row.stock = text_of(b.stock);
  row.pinyin = text_of(b.pinyin);
  row.stock_upper = text_of(b.stock_upper);
  row.supplier = text_of(f.supplier);
  row.stock_lower = text_of(b.stock_lower);
  row.production_date = text_of(b.production_date);
  row.shelf_life = text_of(b.shelf_life);
  row.member_price = text_of(b.member_price);
  row.remark = text_of(b.remark);
  if (f.flags) {
    row.status = f.flags->value(0);
    row.earns_points = f.flags->value(1);
    row.discount = f.flags->value(2);
  }
  return row;
}

// The id box is filled too. Only exactly "启用" turns a flag on; any other stored text, "" included,
// shows as off.
void show_goods_form(const GoodsForm& f, const GoodsRow& row) {
  const GoodsBoxes& b = f.boxes;
  const std::pair<TextBox*, const std::string*> boxes[] = {
      {b.barcode, &row.barcode},         {b.purchase_price, &row.purchase_price},
      {b.name, &row.name},               {b.sale_price, &row.sale_price},
      {b.stock, &row.stock},             {b.pinyin, &row.pinyin},
      {b.stock_upper, &row.stock_upper}, {b.stock_lower, &row.stock_lower},
      {b.production_date, &row.production_date}, {b.shelf_life, &row.shelf_life},
      {b.member_price, &row.member_price}, {b.remark, &row.remark},
      {f.id, &row.id},
  };
  for (const auto& [box, value] : boxes) show_text(box, *value);
  if (f.category) select_item_by_name(f.category, row.category);
  if (f.supplier) select_item_by_name(f.supplier, row.supplier);
  if (f.flags) {
    f.flags->set_on(0, row.status == kFlagOn);
    f.flags->set_on(1, row.earns_points == kFlagOn);
    f.flags->set_on(2, row.discount == kFlagOn);
  }
}

// The flags are left as they are. Each combo loses its selection and, when editable, its typed
// text.
void empty_goods_form(const GoodsForm& f, bool keep_barcode) {
  const GoodsBoxes& b = f.boxes;
  for (TextBox* box : {b.purchase_price, b.name, b.sale_price, b.stock, b.pinyin, b.stock_upper,
                       b.stock_lower, b.production_date, b.shelf_life, b.member_price, b.remark,
                       f.id})
    show_text(box, "");
  if (!keep_barcode) show_text(b.barcode, "");
  for (QComboBox* box : {f.category, f.supplier}) {
    if (box) {
      box->setCurrentIndex(-1);
      if (box->isEditable()) box->setEditText({});
    }
  }
}

// For example, "2.5" stepped up gives number_text(3.5); "0" stepped down gives "0".
std::string stepped_number_text(std::string_view text, int delta) {
  double value = text_to_number(text) + delta;
  // A clearly negative step becomes "0".
  if (below_zero(value)) return "0";
  return number_text(value);
}

// Each flag has a hidden TextBox, named by kFlagBoxes, that holds the stored text, plus an on and
// an off radio. reset() at the end makes all three start on.
GoodsFlags::GoodsFlags(QWidget* window) : QObject(window) {
  for (int i = 0; i < 3; ++i) {
    m_boxes[i] = new TextBox(kFlagBoxes[i], window);
    m_boxes[i]->hide();
    m_on[i] = new QRadioButton(kFlagOn, window);
    m_on[i]->setObjectName(kOnRadios[i]);
    m_off[i] = new QRadioButton(kFlagOff, window);
    m_off[i]->setObjectName(kOffRadios[i]);
    // The pairs are kept apart by hand: Qt would make all six radios of a
    // window one exclusive group.
    m_on[i]->setAutoExclusive(false);
    m_off[i]->setAutoExclusive(false);
    // set_on rechecks both radios from the state, so the clicked one ends checked and its partner
    // unchecked, whatever the click itself toggled.
    connect(m_on[i], &QRadioButton::clicked, this, [this, i] { set_on(i, true); });
    connect(m_off[i], &QRadioButton::clicked, this, [this, i] { set_on(i, false); });
  }
  reset();
}

// Flags outside 0 to 2 are ignored.
void GoodsFlags::set_on(int flag, bool on) {
  if (flag < 0 || flag > 2) return;
  m_state[flag] = on;
  show_flags();
}

// Gives "" for an unset flag, so a cleared flag reads and saves as the empty text.
std::string GoodsFlags::value(int flag) const {
  if (flag < 0 || flag > 2 || !m_state[flag]) return {};
  return *m_state[flag] ? kFlagOn : kFlagOff;
}

void GoodsFlags::show_flags() {
  for (int i = 0; i < 3; ++i) {
    // A flag not set shows as off, as an empty box did.
    const bool on = m_state[i].value_or(false);
    m_on[i]->setChecked(on);
    m_off[i]->setChecked(!on);
    m_boxes[i]->set_text(qs(value(i)));
  }
}

void GoodsFlags::reset() {
  for (std::optional<bool>& state : m_state) state = true;
  show_flags();
}

// show_flags is not called here, so the radios keep their check marks while value() returns "" for
// every flag until set_on or reset.
void GoodsFlags::clear() {
  for (int i = 0; i < 3; ++i) {
    m_state[i].reset();
    m_boxes[i]->set_text(QString());
  }
}

// Up and down arrow buttons, stacked with no margins or spacing, share the whole widget.
SpinButtons::SpinButtons(const char* name, QLineEdit* box, QWidget* parent)
    : QWidget(parent), m_box(box) {
  setObjectName(name);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* up = new QToolButton(this);
  up->setObjectName("上");
  up->setArrowType(Qt::UpArrow);
  auto* down = new QToolButton(this);
  down->setObjectName("下");
  down->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up, down}) {
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(b);
  }
  connect(up, &QToolButton::clicked, this, [this] { step(1); });
  connect(down, &QToolButton::clicked, this, [this] { step(-1); });
}

// The box's current text is stepped and written back, so the typed text is the starting point.
void SpinButtons::step(int delta) {
  set_text(m_box, qs(stepped_number_text(m_box->text().toStdString(), delta)));
}

void mask_with_at_sign(QLineEdit* box) {
  box->setEchoMode(QLineEdit::Password);
  box->setStyleSheet("lineedit-password-character: 64;");  // '@'
}

// With the box as the connection context, both connections go when the box is destroyed.
void show_while_held(QAbstractButton* peek, QLineEdit* box) {
  QObject::connect(peek, &QAbstractButton::pressed, box,
                   [box] { box->setEchoMode(QLineEdit::Normal); });
  QObject::connect(peek, &QAbstractButton::released, box,
                   [box] { box->setEchoMode(QLineEdit::Password); });
}

// A failed read (nullopt) keeps the current items. Otherwise the list is replaced and left with
// nothing selected and an empty edit text.
void fill_name_box(QComboBox* box, const NamedRows& rows) {
  if (!rows) return;
  box->clear();
  box->setEditText({});
  for (const NamedRow& row : *rows) box->addItem(qs(row.name));
  box->setCurrentIndex(-1);
  box->setEditText({});
}

// Reads the goods (only when look_up is given), then the categories, then the suppliers, stopping
// at the first failure. If categories fail, for example, suppliers are not read and the failure
// told names "商品分类". Without look_up, goods stays an empty vector.
std::optional<GoodsEditorRead> read_for_goods_editor(
    Services& services, const std::function<GoodsRows(const DbHandle&)>& look_up) {
  const DbHandle db = services.databases.store_db;
  const char* failed = nullptr;  // what could not be read
  GoodsEditorRead read = read_waiting(services, [&] {
    GoodsEditorRead r{std::vector<GoodsRow>(), std::nullopt, std::nullopt};
    if (look_up && !(r.goods = look_up(db)))
      failed = "商品";
    else if (!(r.categories = all_categories(db)))
      failed = "商品分类";
    else if (!(r.suppliers = all_suppliers(db)))
      failed = "供货商";
    return r;
  });
  if (failed) {
    tell_look_up_failure(services.messages, failed, db);
    return std::nullopt;
  }
  return read;
}

void fill_goods_name_boxes(const GoodsForm& form, const GoodsEditorRead& read) {
  fill_name_box(form.category, read.categories);
  fill_name_box(form.supplier, read.suppliers);
}

// Picks the first item starting with `text`, ignoring case; an empty text matches the first item
// when there is one. With no match, the selection and any typed text are cleared.
void select_item_by_prefix(QComboBox* box, std::string_view text) {
  const QString prefix = qs(text);
  for (int i = 0; i < box->count(); ++i) {
    if (box->itemText(i).startsWith(prefix, Qt::CaseInsensitive)) {
      box->setCurrentIndex(i);
      return;
    }
  }
  box->setCurrentIndex(-1);
  if (box->isEditable()) box->setEditText({});
}

// The match is exact and case-sensitive. An unmatched stored name still shows as typed text in an
// editable box, so free-typed categories and suppliers survive a load.
void select_item_by_name(QComboBox* box, std::string_view text) {
  const int index = box->findText(qs(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
  box->setCurrentIndex(index);
  if (index < 0 && box->isEditable()) box->setEditText(qs(text));
}

// With NoInsert, pressing Enter does not add the typed text to the list; the text stays only as
// the box's current text.
QComboBox* make_name_box(QWidget* parent, const char* name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  return box;
}

QPushButton* make_button(QWidget* parent, const char* name, const QString& caption,
                         const QRect& geometry) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setGeometry(geometry);
  // Enter in a box of these windows must not press some button a dialog
  // would pick as its default.
  button->setAutoDefault(false);
  return button;
}

QPushButton* make_picture_button(QWidget* parent, const char* name,
                                 const QString& caption, const QRect& geometry) {
  QPushButton* button = make_button(parent, name, caption, geometry);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(
      "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4A90D9, "
      "stop:1 #2F6FB5); color: white; border: 1px solid #2A5F9A; border-radius: 4px; }"
      "QPushButton:pressed { background: #2A5F9A; }");
  return button;
}

// The id comes from `loaded`, not from the hidden id box, so the save goes to the row as read.
// Only the columns that differ from `loaded` are written. A toast shows the outcome, which is also
// returned.
bool save_goods_form(Services& services, const GoodsRow& loaded, const GoodsForm& form) {
  GoodsRow edited = read_goods_form(form);
  edited.id = loaded.id;
  DbOutcome saved;
  {
    // A write waits on the network as a read does: the windows are served.
    const DbHandle db = services.databases.store_db;
    PleaseWait wait(services.please_wait, services.databases);
    wait.run_serving_windows([&] { saved = update_changed_goods(db, loaded, edited); });
  }
  services.toast.show(saved.ok ? "保存成功！" : "保存失败！");
  return saved.ok;
}

// The hidden id box "ID1" holds the shown row's id; the peek button comes from
// place_goods_editor_boxes.
GoodsForm make_goods_editor(QWidget* window, std::span<const GoodsBoxName> table, TextBox** own,
                            const char* category, const char* supplier, const GoodsGrid& grid,
                            const char* peek_name) {
  GoodsForm form;
  form.boxes = make_goods_boxes(window, table, own);
  form.category = make_name_box(window, category);
  form.supplier = make_name_box(window, supplier);
  form.id = new TextBox("ID1", window);
  form.id->hide();
  form.peek =
      place_goods_editor_boxes(window, grid, form.boxes, form.category, form.supplier, peek_name);
  return form;
}

// Each caption is the flag's name with a colon. The on and off radios, 60 wide, sit at fixed
// offsets from the caption's point.
void place_goods_flags(QWidget* window, GoodsFlags& flags, const GoodsFlagsPlace& place) {
  for (int i = 0; i < 3; ++i) {
    const QPoint at = place.caption_at[i];
    make_label(window, qs(kFlagBoxes[i]) + "：", {at.x(), at.y(), place.caption_width, place.height});
    flags.on_radio(i)->setGeometry(at.x() + place.on_x, at.y(), 60, place.height);
    flags.off_radio(i)->setGeometry(at.x() + place.off_x, at.y(), 60, place.height);
  }
}

QLabel* make_label(QWidget* parent, const QString& text, const QRect& geometry) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(geometry);
  label->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
  return label;
}

// A null picture clears the label. Otherwise the picture is scaled into the label's size, keeping
// its aspect ratio.
void show_fitted(QLabel* box, const QImage& picture, Qt::TransformationMode mode) {
  if (picture.isNull()) {
    box->clear();
    return;
  }
  box->setPixmap(QPixmap::fromImage(picture.scaled(box->size(), Qt::KeepAspectRatio, mode)));
}

// One filter, made once and never parented, serves every control. An editable combo's line edit
// gets it too, since clicks in the text land there.
void select_all_on_release(QWidget* control) {
  static auto* filter = new SelectAllOnRelease(nullptr);
  control->installEventFilter(filter);
  if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
    combo->lineEdit()->installEventFilter(filter);
}

}  // namespace kasvel
