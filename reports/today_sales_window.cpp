/*
 * Lists the orders of the day the window opened on through the shared sales-list window, and
 * prints two tickets from what the window shows. The day text is fixed in the constructor and the
 * read starts once, after the first show. Printing takes the count and amount texts and the shown
 * orders at the moment of the click, so the tickets match the screen rather than a fresh read.
 */
#include "today_sales_window.h"

#include "clock.h"
#include "first_read.h"
#include "report_window_parts.h"
#include "sales_tickets.h"
#include "ticket_layout.h"
#include "till_widgets.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>

namespace kasvel {
namespace {

const SalesListLook kTodayLook{
    .class_name = "TodaySalesWindow",
    .height = 559,
    .title = "当日销售统计",
    .count_caption = "当日销售总单：",
    .amount_caption = "当日销售金额：",
    .menu_name = "当日销售菜单",
    .copy_item = "复制当前销售单号 ",
    .other_value = "透明标签13",
    .other_caption = "透明标签14",
    .id_number_column = true,
};

}  // namespace

TodaySalesWindow::TodaySalesWindow(Services& services, QWidget* parent)
    : SalesListWindow(services, kTodayLook, parent),
      m_day(today_text(services.clock.now())),
      m_print_unit(services.printer) {
  // The day the list is of, set once (the list is not refreshed); the box
  // only shows it.
  auto* day = new QLineEdit(QString::fromStdString(m_day), this);
  day->setObjectName("编辑框3");
  day->setGeometry(640, 12, 150, 32);
  day->setReadOnly(true);
  day->setAlignment(Qt::AlignCenter);

  // An item without an action, kept where the shop knows it.
  list_menu()->addAction("取消跨境信息")->setObjectName("取消跨境信息");

  const int y = kOwnControlsTop;
  m_print_products = new QCheckBox("打印销售产品数据", this);
  m_print_products->setObjectName("选择框1");
  m_print_products->setGeometry(20, y + 8, 180, 36);
  const ButtonPair print =
      make_report_buttons(this, "按钮1", "图形按钮1", "打印当日销售单据", {220, y + 4, 220, 44});
  connect_clicks(this, print, [this] { print_today_sales(); });
  add_export_buttons({460, y + 4, 160, 44}, ExportNotice::MessageBox);

  read_once_shown(*this, [this] { list_todays_sales(); });
}

void TodaySalesWindow::list_todays_sales() {
  // The day is copied into the callable, so the read uses the text fixed at opening and does not
  // reach into the window; `lines_read` is the counter the read is given by pointer.
  list_sales([day = m_day](const DbHandle& db, std::atomic<std::size_t>& lines_read) {
    return sales_of_day(db, day, true, &lines_read);
  });
}

void TodaySalesWindow::print_today_sales() {
  const ShopSettings settings = m_services.settings();
  // Both conditions must hold; if either fails the method returns before any job starts, so
  // neither ticket prints.
  if (!m_print_products->isChecked() || !settings.ticket_printing_on()) return;
  TodaySalesFigures figures;
  figures.cashier = m_services.session.cashier;
  figures.order_count = order_count_text();
  figures.amount = amount_text();
  figures.service_phone = settings.service_phone();
  figures.joining_hotline = settings.joining_hotline();

  // Each ticket takes the time when it starts.
  const auto now = [this] { return long_date_time_text(m_services.clock.now()); };
  print_ticket(today_sales_lines(figures, now(), *shown_orders()));
  print_ticket(today_sales_summary_lines(figures, now()));
}

void TodaySalesWindow::print_ticket(const std::vector<std::string>& lines) {
  // A job that cannot start skips only that ticket; the second call still tries its own job.
  if (!start_small_ticket_job(m_print_unit, m_services.settings())) return;
  // Each entry goes out through its own print_lines call, in vector order.
  for (const std::string& line : lines) print_lines(m_print_unit, line);
  end_print_job(m_print_unit);
}

}  // namespace kasvel
