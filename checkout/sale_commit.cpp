// The end of a till sale: the amounts confirmed, the sale recorded, the
// receipt printed, a new sale started.

#include "till_sale.h"
#include "clock.h"
#include "customer_display.h"
#include "numbers.h"
#include "payment_window.h"
#include "receipt.h"
#include "sale_rules.h"
#include "reentry_guard.h"
#include "sale_records.h"
#include "shop_settings.h"
#include "text_box.h"
#include "ticket_layout.h"

namespace kasvel {

void PaymentWindow::finish_paid_sale(bool customs_stored) {
  // Asked here, so that no receipt is put together and no order picture drawn
  // for nothing.
  if (m_services.settings().ticket_printing_on()) {
    m_till.sale().set_payment(payment());
    ReceiptData receipt = receipt_data(m_till.sale(), long_date_time_text(m_services.clock.now()),
                                       m_services.session.cashier, m_services.settings());
    // The receipt's customs note speaks only for a sale that stored the data.
    if (!customs_stored) receipt.customs_phone.clear();
    print_receipt(m_printer, m_services.settings(), receipt, m_till.shop_qr_picture(),
                  m_till.order_qr_picture());
  }
  m_due->setFocus();
  m_till.start_new_sale();
}

void PaymentWindow::commit_sale() {
  // A second click while the sale is being recorded does nothing.
  ReentryGuard guard(m_busy);
  if (!guard) return;

  const QString due = m_due->text(), received = m_received->text(), change = m_change->text();
  send_to_display_when_on(display_port(), m_services.messages, m_services.settings(), change.toStdString(),
                          lamp::kChange);
  m_services.sound.play_wave(sale_chime());
  if (m_services.settings().ticket_printing_on()) kick_cash_drawer(m_printer, m_services.settings());
  const PaymentCheck check =
      check_payment(due.toStdString(), received.toStdString(), change.toStdString());
  if (check == PaymentCheck::Incomplete) {
    m_services.toast.show("数据不得为空！！！");
    return;
  }
  if (check == PaymentCheck::TooLittleReceived) {
    m_services.messages.tell("实收金额少于应付金额，请重新输入实收金额！", kNoticeTitle,
                             Icon::Warning);
    m_received->setFocus();
    m_received->selectAll();
    return;
  }
  m_services.messages.ask("请收银员确认收款信息\r\n总额：" + due.toStdString() + "\r\n实收：" +
                              received.toStdString() + "\r\n找零：" + change.toStdString(),
                          kNoticeTitle, Buttons::Ok, Icon::None);

  SaleOutcome outcome;
  {
    PleaseWait wait(m_services.please_wait, m_services.databases);
    m_till.sale().set_payment(payment());
    const PaymentValues& paid = m_till.sale().payment();
    SaleHeader sale = sale_header(m_till.sale(), now_text(m_services.clock.now()),
                                  m_services.session.cashier, m_services.settings());
    sale.amount = paid.due;
    sale.payment_kind = paid.kind + "付款";
    sale.points_earned = paid.points_earned;
    sale.reminder_start = paid.reminder_start;
    sale.reminder_due = paid.reminder_due;
    outcome = record_sale(m_services.databases.store_db.get(), sale, m_till.sale().lines());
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
  if (m_till.sale().member_loaded() && !outcome.points_after.empty())
    m_till.sale().set_member_points(outcome.points_after);
  finish_paid_sale(outcome.customs_stored);
  guard.release();
  accept();
  m_till.reset_member_of_sale();
}

}  // namespace kasvel
