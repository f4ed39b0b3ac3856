// The end of a till sale: the amounts confirmed, the sale recorded, the
// receipt printed, a new sale started.

#include "cashier_window.h"
#include "clock.h"
#include "customer_display.h"
#include "customs_data.h"
#include "event_pump.h"
#include "login_window.h"
#include "message_box.h"
#include "numbers.h"
#include "payment_window.h"
#include "please_wait_window.h"
#include "receipt.h"
#include "sale_records.h"
#include "settings.h"
#include "sound.h"
#include "text_box.h"
#include "toast_window.h"

#include <QLabel>
#include <QPointer>

#include <memory>

namespace kasvel {
namespace {

std::string label_text(QWidget& window, const char* name) {
  auto* l = window.findChild<QLabel*>(name);
  return l ? l->text().toStdString() : std::string();
}

std::string box_text(QWidget& window, const char* name) {
  auto* b = window.findChild<QLineEdit*>(name);
  return b ? b->text().toStdString() : std::string();
}

}  // namespace

SaleHeader sale_header_of(CashierWindow& cashier) {
  SaleHeader sale;
  sale.order_number = cashier.order_number();
  sale.member_name = label_text(cashier, "透明标签5");
  sale.member_class = label_text(cashier, "透明标签7");
  sale.member_balance = label_text(cashier, "透明标签8");
  sale.member_points = label_text(cashier, "透明标签10");
  sale.sold_at = now_text(program_clock().now());
  sale.cashier = current_cashier();
  sale.card_number = box_text(cashier, "编辑框3");
  sale.member_id = box_text(cashier, "会员ID");
  sale.customs_category = read_setting("sfzyzfl");
  sale.customs = customs_data();
  return sale;
}

void PaymentWindow::commit_sale() {
  // A second click while the sale is being recorded does nothing.
  if (m_committing) return;
  m_committing = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{m_committing};

  const QString due = m_due->text(), received = m_received->text(), change = m_change->text();
  send_to_display_when_on(m_port, change.toStdString(), lamp::kChange);
  sound().play_wave(sale_chime());
  if (setting_is_on("Small ticket printing")) kick_cash_drawer(m_printer);
  if (due.isEmpty() || received.isEmpty() || change.isEmpty()) {
    show_toast("数据不得为空！！！", 0, 0, 0, {}, 0, 300, 100);
    return;
  }
  const double due_amount = text_to_number(due.toStdString());
  if (due_amount > 0.0000001 &&
      text_to_number(received.toStdString()) < due_amount - 0.0000001) {
    message_box().tell("实收金额少于应付金额，请重新输入实收金额！", "温馨提示：", Icon::Warning);
    m_received->setFocus();
    m_received->selectAll();
    return;
  }
  message_box().ask("请收银员确认收款信息\r\n总额：" + due.toStdString() + "\r\n实收：" +
                        received.toStdString() + "\r\n找零：" + change.toStdString(),
                    "温馨提示：", Buttons::Ok, Icon::None);

  SaleOutcome outcome;
  {
    PleaseWait wait;
    pump_pending_input();
    SaleHeader sale = sale_header_of(m_cashier);
    sale.amount = due.toStdString();
    sale.payment_kind = m_kind->text().toStdString() + "付款";
    sale.points_earned = box("编辑框5")->text_utf8();
    sale.reminder_start = box("提醒日期1")->text_utf8();
    sale.reminder_due = box("提醒日期2")->text_utf8();
    outcome = record_sale(store_db.get(), sale, m_cashier.cart_rows());
  }
  if (!outcome.ok) {
    // Not stored: the sale stays on screen so the cashier can try again once
    // the cause is fixed. Perhaps stored: the cashier is told so and never
    // asked to take the payment again.
    message_box().tell(outcome.unknown ? outcome.error : "本次销售没有保存，请重试：" + outcome.error,
                       "错误", Icon::Error);
    return;
  }
  if (m_cashier.member_loaded() && !outcome.points_after.empty())
    m_cashier.findChild<QLabel*>("透明标签10")->setText(QString::fromStdString(outcome.points_after));
  // The receipt's customs note speaks only for a sale that stored the data.
  if (!outcome.customs_stored) clear_customs_data();
  print_receipt(m_cashier, *this, m_printer);
  clear_customs_data();
  m_committing = false;
  accept();
  m_cashier.reset_member_of_sale();
}

}  // namespace kasvel
