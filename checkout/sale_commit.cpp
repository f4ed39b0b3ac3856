// The end of a till sale: the amounts confirmed, the sale recorded, the
// receipt printed, a new sale started.

#include "cashier_window.h"
#include "clock.h"
#include "customer_display.h"
#include "numbers.h"
#include "payment_window.h"
#include "please_wait_window.h"
#include "receipt.h"
#include "reentry_guard.h"
#include "sale_records.h"
#include "shop_settings.h"
#include "text_box.h"
#include "ticket_layout.h"
#include "toast_window.h"

namespace kasvel {

SaleHeader sale_header_of(CashierWindow& cashier) {
  Services& services = cashier.services();
  const MemberOfSale member = cashier.member_of_sale();
  SaleHeader sale;
  sale.order_number = cashier.order_number();
  sale.member_name = member.name;
  sale.member_class = member.member_class;
  sale.member_balance = member.balance;
  sale.member_points = member.points;
  sale.sold_at = now_text(services.clock.now());
  sale.cashier = services.session.cashier;
  sale.card_number = member.card;
  sale.member_id = member.id;
  sale.customs_category = services.settings().customs_category();
  sale.customs = cashier.customs();
  return sale;
}

ReceiptData receipt_data_of(CashierWindow& cashier, const PaymentValues& payment) {
  Services& services = cashier.services();
  ReceiptData r;
  r.shop_name = services.settings().shop_name();
  r.payment_kind = payment.kind;
  r.cashier = services.session.cashier;
  r.order_number = cashier.order_number();
  r.time = long_date_time_text(services.clock.now());
  r.lines = cashier.cart_rows();
  r.original_total = cashier.original_total();
  r.item_count = cashier.cart_item_count();
  r.total_text = cashier.total_text();
  r.due = payment.due;
  r.received = payment.received;
  r.change = payment.change;
  r.member = ticket_member(cashier.member_of_sale());
  r.shop_footer = shop_footer_lines(services.settings());
  r.remark = payment.remark;
  r.customs_phone = cashier.customs().phone;
  return r;
}

void PaymentWindow::finish_paid_sale(bool customs_stored) {
  // Asked here, so that no receipt is put together and no order picture drawn
  // for nothing.
  if (m_services.settings().ticket_printing_on()) {
    ReceiptData receipt = receipt_data_of(m_cashier, payment());
    // The receipt's customs note speaks only for a sale that stored the data.
    if (!customs_stored) receipt.customs_phone.clear();
    print_receipt(m_printer, m_services.settings(), receipt, m_cashier.shop_qr_picture(), m_cashier.order_qr_picture());
  }
  m_due->setFocus();
  m_cashier.start_new_sale();
}

void PaymentWindow::commit_sale() {
  // A second click while the sale is being recorded does nothing.
  ReentryGuard guard(m_committing);
  if (!guard) return;

  const QString due = m_due->text(), received = m_received->text(), change = m_change->text();
  send_to_display_when_on(display_port(), m_services.messages, m_services.settings(), change.toStdString(),
                          lamp::kChange);
  m_services.sound.play_wave(sale_chime());
  if (m_services.settings().ticket_printing_on()) kick_cash_drawer(m_printer, m_services.settings());
  if (due.isEmpty() || received.isEmpty() || change.isEmpty()) {
    show_notice("数据不得为空！！！");
    return;
  }
  const double due_amount = text_to_number(due.toStdString());
  if (above_zero(due_amount) &&
      clearly_less(text_to_number(received.toStdString()), due_amount)) {
    m_services.messages.tell("实收金额少于应付金额，请重新输入实收金额！", "温馨提示：",
                             Icon::Warning);
    m_received->setFocus();
    m_received->selectAll();
    return;
  }
  m_services.messages.ask("请收银员确认收款信息\r\n总额：" + due.toStdString() + "\r\n实收：" +
                              received.toStdString() + "\r\n找零：" + change.toStdString(),
                          "温馨提示：", Buttons::Ok, Icon::None);

  SaleOutcome outcome;
  {
    PleaseWait wait;
    const PaymentValues paid = payment();
    SaleHeader sale = sale_header_of(m_cashier);
    sale.amount = paid.due;
    sale.payment_kind = paid.kind + "付款";
    sale.points_earned = paid.points_earned;
    sale.reminder_start = paid.reminder_start;
    sale.reminder_due = paid.reminder_due;
    outcome = record_sale(m_services.databases.store_db.get(), sale, m_cashier.cart_rows());
  }
  if (!outcome.ok) {
    // Not stored: the sale stays on screen so the cashier can try again once
    // the cause is fixed. Perhaps stored: the cashier is told so and never
    // asked to take the payment again.
    m_services.messages.tell(
        outcome.unknown ? outcome.error : "本次销售没有保存，请重试：" + outcome.error, "错误",
        Icon::Error);
    return;
  }
  if (m_cashier.member_loaded() && !outcome.points_after.empty())
    m_cashier.show_member_points(outcome.points_after);
  finish_paid_sale(outcome.customs_stored);
  guard.release();
  accept();
  m_cashier.reset_member_of_sale();
}

}  // namespace kasvel
