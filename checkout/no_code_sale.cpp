#include "no_code_sale.h"

#include "cashier_window.h"
#include "clock.h"
#include "database.h"
#include "numbers.h"
#include "payment_window.h"
#include "print_jobs.h"
#include "reentry_guard.h"
#include "sale_records.h"
#include "shop_settings.h"
#include "text_box.h"
#include "ticket_layout.h"
#include "toast_window.h"

#include <QPushButton>

#include <cmath>
#include <string>

namespace kasvel {
namespace {

constexpr const char* kDefaultRemark = "无码收银";

void print_no_code_ticket(CashierWindow& cashier, const std::string& order_number,
                          const std::string& amount, const std::string& remark,
                          const DateTime& sold_at) {
  PrintUnit& unit = cashier.print_unit();
  start_small_ticket_job(unit, cashier.services().settings());
  print_ticket_head(unit, cashier.shop_qr_picture());
  print_lines(unit, "   " + cashier.services().settings().shop_name());
  print_lines(unit, " \r\n   \r\n");
  print_lines(unit, "收银员：" + cashier.services().session.cashier);
  print_lines(unit, "单据号：" + order_number);
  print_lines(unit, "时间：" + long_date_time_text(sold_at));
  print_lines(unit, kTicketSeparator);
  print_lines(unit, "销售数据为【无码收银】");
  print_lines(unit, "备注：\r\n" + remark);
  print_lines(unit, kTicketSeparator);
  print_lines(unit, "实收：" + amount);
  print_lines(unit, kTicketSeparator);
  print_lines(unit, std::string(6, ' '));
  for (const std::string& text : shop_footer_lines(cashier.services().settings())) print_lines(unit, text);
  end_print_job(unit);
}

// A no-code sale runs to its end before the button does anything again.
bool g_recording = false;

}  // namespace

// ----- the remark window -----

NoCodeRemarkWindow::NoCodeRemarkWindow(CashierWindow& cashier, QWidget* parent)
    : QDialog(parent), m_cashier(cashier) {
  setObjectName("NoCodeRemarkWindow");
  setWindowTitle(QString());
  resize(368, 48);
  m_remark = new TextBox("编辑框1", this);
  m_remark->setGeometry(0, 0, 368, 48);
  auto* ok = new QPushButton("确定", this);
  ok->setObjectName("按钮1");
  ok->setGeometry(384, 8, 60, 32);
  ok->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, this, &NoCodeRemarkWindow::confirm_no_code_remark);
  connect(m_remark, &QLineEdit::returnPressed, this, &NoCodeRemarkWindow::confirm_no_code_remark);
  load_no_code_remark();
}

NoCodeRemarkWindow::~NoCodeRemarkWindow() { keep_no_code_remark(); }

void NoCodeRemarkWindow::load_no_code_remark() {
  TextBox& kept = m_cashier.no_code_remark_box();
  if (kept.text().isEmpty()) kept.set_text(kDefaultRemark);
  m_remark->set_text(kept.text());
  m_remark->setFocus();
  m_remark->selectAll();
}

void NoCodeRemarkWindow::confirm_no_code_remark() {
  keep_no_code_remark();
  accept();
}

void NoCodeRemarkWindow::keep_no_code_remark() {
  m_cashier.no_code_remark_box().set_text(m_remark->text());
}

// ----- the sale -----

void start_no_code_sale(CashierWindow& cashier) {
  if (g_recording) return;
  const std::string text = cashier.no_code_amount_box().text_utf8();
  if (text.empty() || near_zero(text_to_number(text))) {
    show_notice("收银不得为空或不得等于0");
    return;
  }
  {
    // Closing the remark window by any means goes on to the recording; the
    // window keeps its remark as it goes.
    NoCodeRemarkWindow remark(cashier);
    cashier.services().opener.open_modal(remark);
  }
  record_no_code_sale(cashier);
}

void record_no_code_sale(CashierWindow& cashier) {
  ReentryGuard guard(g_recording);
  if (!guard) return;

  Services& services = cashier.services();
  TextBox* amount = &cashier.no_code_amount_box();
  TextBox* remark = &cashier.no_code_remark_box();
  const DateTime sold_at = services.clock.now();
  SaleHeader sale = sale_header_of(cashier);
  sale.sold_at = now_text(sold_at);
  sale.amount = amount->text_utf8();
  sale.payment_kind = "无码收银方式付款";
  const SaleOutcome outcome =
      record_no_code_sale(services.databases.store_db.get(), sale, remark->text_utf8());
  if (!outcome.ok && !outcome.unknown) {
    // Nothing was stored, so nothing is printed: a ticket for a sale the
    // books do not hold would not add up. Amount and remark stay for a retry.
    services.messages.tell("无码收银没有保存，请重试：" + outcome.error, "错误", Icon::Error);
    amount->setFocus();
    return;
  }
  if (outcome.unknown) {
    // The sale may be stored after all. Its amount, remark and order number
    // go as after a stored sale, so that pressing again cannot record it a
    // second time; no ticket, as the books may not hold it.
    services.messages.tell(outcome.error, "错误", Icon::Error);
  } else if (services.settings().ticket_printing_on()) {
    print_no_code_ticket(cashier, sale.order_number, sale.amount, remark->text_utf8(), sold_at);
  }
  cashier.start_new_sale();
  amount->set_text(QString());
  remark->set_text(QString());
  cashier.focus_barcode_box();
}

}  // namespace kasvel
