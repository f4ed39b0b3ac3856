/*
 * Builds the modal window that changes one cart line. The constructor copies the line at `row`,
 * builds and wires the controls, and loads the line; its price and subtotal are then worked out
 * again from its base price and factor. Edits to the factor or quantity recompute both price and
 * subtotal. A typed price recomputes only the subtotal. The subtotal box's text is mirrored into a
 * label and kept for OK. OK checks the boxes and the row again, then hands a LineEdit to the sale,
 * which does the writing.
 */
#include "line_edit_window.h"

#include "cart.h"
#include "qt_text.h"
#include "till_sale.h"
#include "line_edit.h"
#include "numbers.h"
#include "shop_settings.h"
#include "text_box.h"
#include "till_widgets.h"
#include "window_parts.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace kasvel {
namespace {

// Sizes the group's buttons and texts and colours OK red. The rules select controls by the object
// names that create_controls gives them.
constexpr const char* kLineEditStyle = R"(
#分组框1 QPushButton { font-size: 22px; }
#图形按钮11 { background: #d9352b; color: white; font-weight: bold; }
#分组框1 QLabel, #分组框1 QLineEdit, #xiaoji, #分组框1 QRadioButton { font-size: 16px; }
)";

}  // namespace

LineEditWindow::LineEditWindow(TillSale& cashier, int row)
    : QDialog(nullptr), m_cashier(cashier), m_row(row) {
  const std::vector<CartLine>& lines = m_cashier.sale().lines();
  // A row outside the cart leaves m_line default-built. commit_line_edit checks the row again,
  // against the cart as it is then, and rejects.
  if (m_row >= 0 && m_row < static_cast<int>(lines.size()))
    m_line = lines[static_cast<std::size_t>(m_row)];
  setObjectName("LineEditWindow");
  setFixedSize(462, 661);
  setStyleSheet(kLineEditStyle);
  create_controls();
  connect_controls();
  load_line_edit();
  // Focus starts in the factor box, the box the keypad is tied to.
  m_factor->setFocus();
}

void LineEditWindow::create_controls() {
  auto* group = new QGroupBox(this);
  group->setObjectName("分组框1");
  group->setGeometry(16, 8, 424, 608);
  auto label = [group](const char* name, const char* caption, const QRect& place) {
    auto* l = new QLabel(QString::fromUtf8(caption), group);
    l->setObjectName(name);
    l->setGeometry(place);
    return l;
  };
  auto box = [](const char* name, QWidget* parent, const QRect& place) {
    auto* b = new TextBox(name, parent);
    b->setGeometry(place);
    return b;
  };
  label("透明标签1", "原    价：", {16, 8, 280, 40});
  m_base_price = label("透明标签7", "", {120, 8, 280, 40});
  // The gift box sits on the price's label: the price reads from the right.
  m_base_price->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_gift = new QCheckBox("赠品", group);
  m_gift->setObjectName("选择框1");
  m_gift->setGeometry(122, 19, 56, 24);
  label("透明标签2", "折    扣：", {16, 56, 100, 40});
  m_discount = new QRadioButton("折扣", group);
  m_discount->setObjectName("单选框1");
  m_discount->setGeometry(120, 56, 72, 40);
  // Every line opens in discount mode: load_line_edit does not set the mode from the line, so its
  // factor is read as a multiplier.
  m_discount->setChecked(true);
  m_reduction = new QRadioButton("减价", group);
  m_reduction->setObjectName("单选框2");
  m_reduction->setGeometry(200, 56, 72, 40);
  m_factor = box("编辑框2", group, {272, 56, 128, 40});
  label("透明标签3", "现    价：", {16, 104, 100, 40});
  m_price = box("编辑框3", group, {272, 104, 128, 40});
  label("透明标签4", "数    量：", {16, 152, 100, 40});
  m_quantity = box("编辑框4", group, {272, 152, 112, 40});
  make_spin_control("调节器1", group, {384, 152, 20, 40}, [this](int step) { spin_quantity(step); });
  label("透明标签5", "小    计：", {16, 200, 100, 40});
  m_subtotal_label = label("透明标签6", "", {256, 200, 144, 40});
  auto* line = new QFrame(group);
  line->setObjectName("标签1");
  line->setGeometry(0, 240, 488, 2);
  line->setFrameShape(QFrame::HLine);
  // The keypad is handed the factor box as the box it types into.
  make_keypad(group, {16, 256}, 312, m_factor);
  m_ok = new QPushButton("确定", group);
  m_ok->setObjectName("图形按钮11");
  m_ok->setGeometry(312, 344, 88, 248);
  // The keypad never takes the focus from the box it types into.
  for (QWidget* w : std::initializer_list<QWidget*>{m_gift, m_discount, m_reduction})
    w->setFocusPolicy(Qt::NoFocus);
  // No group button is an auto-default and none takes focus. Enter in any box therefore goes to
  // OK, the one default button, and commits.
  for (QPushButton* b : group->findChildren<QPushButton*>()) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
  }
  m_ok->setDefault(true);
  // The window's own box, over the group box.
  m_subtotal = box("xiaoji", this, {136, 208, 128, 40});
  m_subtotal->raise();
}

void LineEditWindow::connect_controls() {
  // Only factor and quantity drive the full recompute. The price box drives just the subtotal, so
  // a typed price is not overwritten from the factor.
  connect(m_factor, &TextBox::changed, this, &LineEditWindow::recompute_line_edit);
  connect(m_quantity, &TextBox::changed, this, &LineEditWindow::recompute_line_edit);
  connect(m_price, &TextBox::changed, this, &LineEditWindow::show_subtotal_from_price);
  connect(m_subtotal, &TextBox::changed, this, &LineEditWindow::take_subtotal);
  connect(m_discount, &QRadioButton::clicked, this, [this] { choose_mode(true); });
  connect(m_reduction, &QRadioButton::clicked, this, [this] { choose_mode(false); });
  connect(m_gift, &QCheckBox::clicked, this, &LineEditWindow::toggle_gift);
  connect(m_ok, &QPushButton::clicked, this, &LineEditWindow::commit_line_edit);
  // These boxes get the left-click handling in eventFilter.
  for (TextBox* b : {m_factor, m_price, m_quantity, m_subtotal}) b->installEventFilter(this);
}

std::string LineEditWindow::text(const TextBox* box) const { return box->text_utf8(); }

bool LineEditWindow::discount_mode() const { return m_discount->isChecked(); }

void LineEditWindow::load_line_edit() {
  set_shop_title(*this, m_cashier.services().settings(), "点单详情" + m_line.barcode);
  m_base_price->setText(qs(m_line.base_price.text()));
  m_factor->set_text(m_line.factor.text());
  m_price->set_text(m_line.price.text());
  m_quantity->set_text(m_line.quantity.text());
  m_subtotal->set_text(m_line.subtotal.text());
  m_gift->setChecked(is_gift_line(m_line));
  // The loaded price and subtotal are replaced at once by worked-out ones. With base 10, factor
  // 0.9 and quantity 2, the price becomes 9 and the subtotal 18.
  recompute_line_edit();
}

void LineEditWindow::take_subtotal(const QString& subtotal) {
  m_subtotal_text = subtotal.toStdString();
  m_subtotal_label->setText(subtotal);
}

// In reduction mode the factor is subtracted. Base 12.5 with factor 2 gives a price of 10.5, and
// with quantity 3 a subtotal of 31.5.
void LineEditWindow::recompute_line_edit() {
  const double base = m_line.base_price.value();
  const double factor = text_to_number(text(m_factor));
  std::string price;
  if (m_gift->isChecked())
    // A gift stays free whatever else changes while the box is ticked.
    price = "0";
  else
    price = number_text(discount_mode() ? base * factor : base - factor);
  m_price->set_text(price);
  m_subtotal->set_text(number_text(text_to_number(price) * text_to_number(text(m_quantity))));
}

void LineEditWindow::show_subtotal_from_price() {
  // A typed current price leaves the factor as it is; OK turns the price
  // into the factor that keeps it.
  m_subtotal->set_text(
      number_text(text_to_number(text(m_price)) * text_to_number(text(m_quantity))));
}

// Switching mode replaces whatever was typed: 0.95 for a discount, and 1 (one unit off) for a
// reduction.
void LineEditWindow::choose_mode(bool discount) { m_factor->set_text(discount ? "0.95" : "1"); }

// Ticking goes to recompute_line_edit, which shows the price 0 and leaves the factor as typed.
void LineEditWindow::toggle_gift(bool ticked) {
  // A gift is held as the factor 0; taking the mark away charges the line
  // again, at its full price until the cashier sets another factor.
  if (!ticked && discount_mode() && near_zero(text_to_number(text(m_factor))))
    m_factor->set_text("1");
  else
    recompute_line_edit();
}

void LineEditWindow::spin_quantity(int step) {
  m_quantity->set_text(step_quantity(text(m_quantity), step));
}

void LineEditWindow::commit_line_edit() {
  // A refused OK recomputes, which refills the price and subtotal boxes from the base price and
  // the factor.
  if (text(m_factor).empty() || text(m_price).empty() || text(m_quantity).empty()) {
    m_cashier.services().messages.tell("数据必须完整！");
    recompute_line_edit();
    return;
  }
  // The cart may have changed while the window was open. A row no longer in it closes the window
  // with no edit.
  if (m_row < 0 || m_row >= m_cashier.sale().line_count()) {
    reject();
    return;
  }
  LineEdit edit;
  edit.gift = m_gift->isChecked();
  edit.discount_mode = discount_mode();
  edit.factor = text(m_factor);
  edit.price = text(m_price);
  edit.quantity = text(m_quantity);
  // The subtotal is the last text xiaoji reported, typed or worked out, not read again from the
  // box.
  edit.subtotal = m_subtotal_text;
  // The shop's points ratio is read at the moment of OK and passed with the edit.
  m_cashier.sale().edit_line(m_row, edit, m_cashier.services().settings().points_ratio());
  accept();
}

bool LineEditWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    auto* box = qobject_cast<TextBox*>(watched);
    if (box && !m_releasing) {
      // The box handles the release first: a click into a selection ends by
      // clearing it, which would undo the selection made here.
      m_releasing = true;
      // The resent release passes this filter again. With m_releasing set, that pass falls through
      // to the dialog's filter, so the box gets it.
      QCoreApplication::sendEvent(box, event);
      m_releasing = false;
      box->selectAll();
      // Clicking into factor or quantity also recomputes price and subtotal from them.
      if (box == m_factor || box == m_quantity) recompute_line_edit();
      // True, because the release was already delivered above and must not reach the box a second
      // time.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace kasvel
