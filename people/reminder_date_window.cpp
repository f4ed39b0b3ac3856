/*
 * Asks for the start and due dates of the sale being paid and hands them to that sale through its
 * SaleReminderDates. The constructor fills both dates with today's date and shows the sale's order
 * number. Every edit of either date recomputes the days between them. Each button writes dates to
 * the sale: the two typed dates after Yes, and two empty dates after No or cancel.
 */
#include "reminder_date_window.h"

#include "clock.h"
#include "reminders.h"
#include "sale_reminder_dates.h"
#include "services.h"
#include "text_box.h"
#include "till_widgets.h"
#include "window_parts.h"


namespace kasvel {
namespace {

constexpr const char* kDateStyle = R"(
QDialog { background: #f4f7fb; }
QLabel, QLineEdit { font-size: 15px; }
QPushButton { font-size: 16px; }
#图形按钮1 { background: #2f7d32; color: white; font-weight: bold; }
)";

}  // namespace

ReminderDateWindow::ReminderDateWindow(Services& services, SaleReminderDates& sale,
                                       QWidget* parent)
    : QDialog(parent), m_services(services), m_sale(sale) {
  setObjectName("ReminderDateWindow");
  setFixedSize(550, 168);
  setStyleSheet(kDateStyle);
  create_controls();

  set_shop_title(*this, services.settings(), "设定提示日期");
  m_order->set_text(m_sale.order_number());
  const DateTime now = m_services.clock.now();
  const std::string today = reminder_date_text(now.year, now.month, now.day);
  m_start->set_text(today);
  m_due->set_text(today);
}

void ReminderDateWindow::create_controls() {
  make_till_label({}, "开始日期：", this, {16, 16, 80, 32});
  m_start = make_till_box("编辑框1", this, {96, 16, 154, 32});
  make_till_label({}, "提醒日期：", this, {266, 16, 80, 32});
  m_due = make_till_box("编辑框2", this, {346, 16, 188, 32});
  make_till_label({}, "剩余天数：", this, {16, 62, 80, 32});
  m_days = make_till_box("编辑框3", this, {96, 62, 124, 32});
  // The day count is derived from the dates, so it is never typed.
  m_days->setReadOnly(true);
  make_till_label({}, "天", this, {226, 62, 24, 32});
  make_till_label({}, "绑定单号：", this, {266, 62, 80, 32});
  m_order = make_till_box("编辑框4", this, {346, 62, 188, 32});
  // The order number comes from the sale and cannot be edited here.
  m_order->setReadOnly(true);
  QPushButton* set = make_till_button("图形按钮1", "设定", this, {284, 110, 120, 44});
  QPushButton* cancel = make_till_button("图形按钮2", "取消", this, {414, 110, 120, 44});

  connect(set, &QPushButton::clicked, this, [this] { set_reminder_dates(); });
  connect(cancel, &QPushButton::clicked, this, [this] { cancel_reminder_dates(); });
  // The days follow either date: a changed start date changes them too.
  connect(m_start, &TextBox::changed, this, [this] { show_days_left(); });
  connect(m_due, &TextBox::changed, this, [this] { show_days_left(); });
}

void ReminderDateWindow::show_days_left() {
  // Both boxes are read as typed, on every change of either one, so the count always matches the
  // two dates shown.
  m_days->set_text(std::to_string(reminder_days_between(m_start->text_utf8(), m_due->text_utf8())));
}

void ReminderDateWindow::set_reminder_dates() {
  const std::string question = "您确定此单号" + m_sale.order_number() + "设定提醒功能吗？";
  if (m_services.messages.ask(question, kNoticeTitle, Buttons::YesNo, Icon::Question) !=
      answer::kYes) {
    // Clearing here means that a No leaves the sale with no reminder dates, even if the user set
    // them before.
    m_sale.set_reminder_dates("", "");
    return;
  }
  m_sale.set_reminder_dates(m_start->text_utf8(), m_due->text_utf8());
  m_services.messages.tell("恭喜您设定成功，请返回收款！");
  // accept is called only after the dates are stored, so the dialog's result tells the caller
  // whether dates were set.
  accept();
}

void ReminderDateWindow::cancel_reminder_dates() {
  // The dates are cleared before reject, so a cancelled window leaves the sale with no reminder.
  m_sale.set_reminder_dates("", "");
  reject();
}

}  // namespace kasvel
