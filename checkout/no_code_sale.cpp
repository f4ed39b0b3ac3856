#include "no_code_sale.h"

#include "till_sale.h"
#include "clock.h"
#include "close_blocker.h"
#include "database.h"
#include "numbers.h"
#include "please_wait.h"
#include "sale_rules.h"
#include "print_jobs.h"
#include "reentry_guard.h"
#include "sale_records.h"
#include "shop_settings.h"
#include "text_box.h"
#include "ticket_layout.h"

#include <QPushButton>

#include <cmath>
#include <string>

namespace kasvel {
namespace {

constexpr const char* kDefaultRemark = "无码收银";

void print_no_code_ticket(TillSale& till, const std::string& order_number,
                          const std::string& amount, const std::string& remark,
                          const DateTime& sold_at) {
  Services& services = till.services();
  const ShopSettings settings = services.settings();
  NoCodeTicket ticket;
  ticket.shop_name = settings.shop_name();
  ticket.cashier = services.session.cashier;
  ticket.order_number = order_number;
  ticket.time = long_date_time_text(sold_at);
  ticket.remark = remark;
  ticket.amount = amount;
  ticket.shop_footer = shop_footer_lines(settings);
  PrintUnit& unit = till.print_unit();
  start_small_ticket_job(unit, settings);
  print_ticket_head(unit, till.shop_qr_picture());
  for (const std::string& text : no_code_ticket_lines(ticket)) print_lines(unit, text);
  end_print_job(unit);
}

}  // namespace

// ----- the remark window -----

NoCodeRemarkWindow::NoCodeRemarkWindow(TillSale& cashier, QWidget* parent)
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
  Sale& sale = m_cashier.sale();
  if (sale.no_code_remark().empty()) sale.set_no_code_remark(kDefaultRemark);
  m_remark->set_text(sale.no_code_remark());
  m_remark->setFocus();
  m_remark->selectAll();
}

void NoCodeRemarkWindow::confirm_no_code_remark() {
  keep_no_code_remark();
  accept();
}

void NoCodeRemarkWindow::keep_no_code_remark() {
  m_cashier.sale().set_no_code_remark(m_remark->text_utf8());
}

// ----- the sale -----

void start_no_code_sale(TillSale& cashier, bool& recording) {
  if (recording) return;
  const std::string& text = cashier.sale().no_code_amount();
  if (text.empty() || near_zero(text_to_number(text))) {
    cashier.services().toast.show("收银不得为空或不得等于0");
    return;
  }
  {
    // Closing the remark window by any means goes on to the recording; the
    // window keeps its remark as it goes.
    NoCodeRemarkWindow remark(cashier);
    cashier.services().opener.open_modal(remark);
  }
  record_no_code_sale(cashier, recording);
}

void record_no_code_sale(TillSale& cashier, bool& recording) {
  ReentryGuard guard(recording);
  if (!guard) return;

  Services& services = cashier.services();
  Sale& till_sale = cashier.sale();
  const DateTime sold_at = services.clock.now();
  SaleHeader sale =
      sale_header(till_sale, now_text(sold_at), services.session.cashier, services.settings());
  sale.amount = till_sale.no_code_amount();
  sale.payment_kind = "无码收银方式付款";
  SaleOutcome outcome;
  {
    // On a link that died the sale waits seconds: the windows are served
    // meanwhile, with the notice up, and the till kept open.
    const CloseBlocker keep_open(cashier.till_widget());
    PleaseWait wait(services.please_wait, services.databases);
    const DbHandle db = services.databases.store_db.get();
    const std::string remark = till_sale.no_code_remark();
    wait.run_serving_windows([&] { outcome = record_no_code_sale(db, sale, remark); });
  }
  if (!outcome.ok && !outcome.unknown) {
    // Nothing was stored, so nothing is printed: a ticket for a sale the
    // books do not hold would not add up. Amount and remark stay for a retry.
    services.messages.tell("无码收银没有保存，请重试：" + outcome.error, "错误", Icon::Error);
    cashier.focus_no_code_amount();
    return;
  }
  if (outcome.unknown) {
    // The sale may be stored after all. Its amount, remark and order number
    // go as after a stored sale, so that pressing again cannot record it a
    // second time; no ticket, as the books may not hold it.
    services.messages.tell(outcome.error, "错误", Icon::Error);
  } else if (services.settings().ticket_printing_on()) {
    print_no_code_ticket(cashier, outcome.order_number, sale.amount, till_sale.no_code_remark(),
                         sold_at);
  }
  cashier.start_new_sale();
  till_sale.set_no_code_amount("");
  till_sale.set_no_code_remark("");
  cashier.focus_barcode_box();
}

}  // namespace kasvel
