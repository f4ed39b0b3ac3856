/*
 * The window reads one typed factor and checks it with uniform_factor_accepted. On success it
 * hands the factor, with the shop's points ratio, to the till's sale and closes.
 */
#include "uniform_discount_window.h"

#include "till_sale.h"
#include "numbers.h"
#include "shop_settings.h"
#include "text_box.h"
#include "window_parts.h"

#include <QLabel>
#include <QPushButton>

namespace kasvel {

bool uniform_factor_accepted(const std::string& text) {
  if (text.empty()) return false;
  const double factor = text_to_number(text);
  // The bounds are inclusive: 0.1 and 1 pass, while 0.05 and 1.2 are refused; an empty text is
  // refused before any parsing.
  return !clearly_less(factor, 0.1) && !clearly_more(factor, 1);
}

UniformDiscountWindow::UniformDiscountWindow(TillSale& cashier)
    : QDialog(nullptr), m_cashier(cashier) {
  setObjectName("UniformDiscountWindow");
  set_shop_title(*this, m_cashier.services().settings(), "统一折扣");
  setFixedSize(394, 84);
  auto* caption = new QLabel("统一折扣：", this);
  caption->setObjectName("透明标签1");
  caption->setGeometry(8, 8, 88, 32);
  m_factor = new TextBox("编辑框1", this);
  m_factor->setGeometry(104, 8, 184, 32);
  // A plain button with a picture button over it; both act the same.
  for (const char* name : {"按钮1", "图形按钮1"}) {
    auto* ok = new QPushButton("确定", this);
    ok->setObjectName(name);
    ok->setGeometry(296, 8, 80, 32);
    connect(ok, &QPushButton::clicked, this, &UniformDiscountWindow::apply_uniform_discount);
  }
  m_factor->setFocus();
}

void UniformDiscountWindow::apply_uniform_discount() {
  const std::string factor = m_factor->text_utf8();
  if (!uniform_factor_accepted(factor)) {
    m_cashier.services().toast.show("请输入正确的折扣 0.1到1");
    m_factor->setFocus();
    // Selecting the refused text lets the next typing replace it.
    m_factor->selectAll();
    return;
  }
  // The factor goes in as the typed text, not as the parsed number.
  m_cashier.sale().set_uniform_factor(factor, m_cashier.services().settings().points_ratio());
  accept();
}

}  // namespace kasvel
