/*
 * Builds a modal dialog that adds one fee line to the cross-border cart, laid out in fixed
 * positions with three edit boxes (name, amount, SKU) and a quantity fixed at "1". The fee id is
 * made from the clock when the window is constructed and stays the same while it is open. Typing
 * an amount copies it straight into the total label. Either button runs add_other_fee_line, which
 * refuses any empty box and otherwise adds the line and accepts the dialog.
 */
#include "other_fee_window.h"

#include "crossborder_cart.h"
#include "services.h"
#include "text_box.h"
#include "till_widgets.h"
#include "window_parts.h"

#include <QLabel>
#include <QPushButton>

namespace kasvel {
namespace {

// The fee is always one of its kind.
constexpr const char* kFeeQuantity = "1";

}  // namespace

// m_fee_id is set in the initializer list, so it exists before the body shows it in the label
// below.
OtherFeeWindow::OtherFeeWindow(Services& services, CrossBorderCart& cart)
    : QDialog(nullptr), m_services(services), m_cart(cart), m_fee_id(new_fee_id(services.clock)) {
  setObjectName("OtherFeeWindow");
  setFixedSize(353, 294);
  setWindowTitle("其他费用");
  setStyleSheet("QLabel, QLineEdit { font-size: 15px; }");
  const int value_x = 88, value_width = 240, height = 30;
  auto caption = [this](const char* name, const char* text, int y) {
    make_till_label(name, text, this, {24, y, 60, 30});
  };
  caption("透明标签1", "I D:", 16);
  make_till_label("透明标签2", QString::fromStdString(m_fee_id), this, {value_x, 16, value_width, height});
  caption("透明标签4", "名称:", 56);
  m_name = make_till_box("编辑框1", this, {value_x, 56, value_width, height});
  caption("透明标签3", "数量:", 96);
  make_till_label("透明标签5", kFeeQuantity, this, {value_x, 96, value_width, height});
  caption("透明标签6", "收取:", 136);
  m_amount = make_till_box("编辑框2", this, {value_x, 136, value_width, height});
  caption("透明标签7", "总计:", 176);
  QLabel* total = make_till_label("透明标签8", "1", this, {value_x, 176, value_width, height});
  caption("透明标签9", "SKU:", 216);
  m_sku = make_till_box("编辑框3", this, {value_x, 216, value_width, height});
  // The plain button lies under the picture button, which is the one seen.
  auto* plain = new QPushButton("按钮", this);
  plain->setObjectName("按钮1");
  plain->setGeometry(value_x, 254, 120, 32);
  auto* add = new QPushButton("添加费用", this);
  add->setObjectName("图形按钮1");
  add->setGeometry(value_x, 254, 120, 32);
  add->setDefault(true);

  // The total is the amount text as typed, not a computed product, because the quantity is always
  // 1.
  connect(m_amount, &TextBox::changed, total, &QLabel::setText);
  for (TextBox* box : {m_name, m_amount, m_sku}) select_all_on_click(*box);
  // Both stacked buttons share one handler; the picture button, created later, lies on top and
  // gets the clicks.
  connect_clicks(this, {plain, add}, [this] { add_other_fee_line(); });
  // Name and SKU start filled, so the cashier usually types only the amount, where the focus
  // starts.
  m_name->set_text("其他费用");
  m_sku->set_text("无");
  m_amount->setFocus();
}

void OtherFeeWindow::add_other_fee_line() {
  // Only emptiness is checked, so "0" or "无" passes, as the message asks.
  if (m_name->text_utf8().empty() || m_amount->text_utf8().empty() || m_sku->text_utf8().empty()) {
    m_services.messages.tell("所有内容不得为空，如果有不需要的地方请填写无或者数字0");
    return;
  }
  m_cart.add_line({m_fee_id, m_name->text_utf8(), kFeeQuantity, m_amount->text_utf8(), "",
                   m_sku->text_utf8()});
  accept();
}

}  // namespace kasvel
