/*
 * A modal dialog that edits one cart line's quantity and unit price as texts, showing their
 * product as the line total. The cart is left alone until OK, which hands both texts to the cart;
 * the cart then prices, sums and notifies. An index outside the cart shows an empty line, and OK
 * then changes nothing because the cart ignores a missing row.
 */
#include "crossborder_line_window.h"

#include "crossborder_cart.h"
#include "line_edit.h"
#include "numbers.h"
#include "services.h"
#include "text_box.h"
#include "till_widgets.h"
#include "window_parts.h"

#include <QLabel>
#include <QPushButton>

namespace kasvel {

CrossBorderLineWindow::CrossBorderLineWindow(Services& services, CrossBorderCart& cart, int line)
    : QDialog(nullptr), m_cart(cart), m_line(line) {
  setObjectName("CrossBorderLineWindow");
  setFixedSize(400, 287);
  set_shop_title(*this, services.settings(), "跨境商品编辑");
  // The index is checked here so that a row removed meanwhile cannot be read out of range.
  const bool exists = line >= 0 && line < static_cast<int>(cart.lines().size());
  const CrossBorderLine shown = exists ? cart.lines()[static_cast<std::size_t>(line)] : CrossBorderLine{};

  QLabel* name = make_till_label("透明标签1", QString::fromStdString(shown.name), this, {8, 8, 376, 64});
  name->setWordWrap(true);
  name->setStyleSheet("font-size: 16px; font-weight: bold;");
  make_till_label("透明标签2", "商品数量：", this, {8, 80, 72, 30});
  m_quantity = make_till_box("编辑框1", this, {80, 80, 284, 30});
  make_spin_control("调节器1", this, {364, 80, 20, 30}, [this](int step) { spin_quantity(step); });
  make_till_label("透明标签3", "商品单价：", this, {8, 120, 72, 30});
  m_price = make_till_box("编辑框2", this, {80, 120, 304, 30});
  make_till_label("透明标签4", "商品总价：", this, {8, 160, 72, 30});
  m_total = make_till_box("编辑框3", this, {80, 160, 304, 30});
  // The total is only computed, so the cashier can neither type into it nor tab to it.
  m_total->setReadOnly(true);
  m_total->setFocusPolicy(Qt::NoFocus);
  auto* ok = new QPushButton("确定", this);
  ok->setObjectName("按钮1");
  ok->setGeometry(304, 208, 80, 32);
  ok->setDefault(true);

  connect(m_quantity, &TextBox::changed, this, &CrossBorderLineWindow::show_line_total);
  connect(m_price, &TextBox::changed, this, &CrossBorderLineWindow::show_line_total);
  select_all_on_click(*m_quantity);
  select_all_on_click(*m_price);
  connect(ok, &QPushButton::clicked, this, [this] { take_over_line(); });

  m_quantity->set_text(shown.quantity);
  m_price->set_text(shown.price);
  m_quantity->setFocus();
  m_quantity->selectAll();
}

void CrossBorderLineWindow::show_line_total() {
  // This is the same product the cart writes as the subtotal, so the total shown matches what OK
  // will store; a text that is no number counts as 0.
  m_total->set_text(number_text(text_to_number(m_quantity->text_utf8()) *
                                text_to_number(m_price->text_utf8())));
}

void CrossBorderLineWindow::spin_quantity(int step) {
  // Down from 1 stays at 1: a line is removed from the menu, not stepped to 0.
  m_quantity->set_text(step_quantity(m_quantity->text_utf8(), step));
}

void CrossBorderLineWindow::take_over_line() {
  // The texts go over unchecked; the window does not price them itself.
  m_cart.set_quantity_and_price(m_line, m_quantity->text_utf8(), m_price->text_utf8());
  accept();
}

}  // namespace kasvel
