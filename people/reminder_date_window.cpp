#include "reminder_date_window.h"

#include "clock.h"
#include "on_click.h"
#include "reminders.h"
#include "services.h"
#include "settings.h"
#include "text_box.h"

#include <QLabel>
#include <QPushButton>

namespace kasvel {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

constexpr const char* kStyle = R"(
QDialog { background: #f4f7fb; }
QLabel, QLineEdit { font-size: 15px; }
QPushButton { font-size: 16px; }
#图形按钮1 { background: #2f7d32; color: white; font-weight: bold; }
)";

TextBox* make_box(QWidget* parent, const char* name, const QRect& place) {
  auto* box = new TextBox(QString::fromUtf8(name), parent);
  box->setGeometry(place);
  return box;
}

void make_label(QWidget* parent, const char* text, const QRect& place) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setGeometry(place);
}

}  // namespace

ReminderDateWindow::ReminderDateWindow(Services& services, std::string order_number,
                                       DatesOfSale dates_of_sale, QWidget* parent)
    : QDialog(parent), m_services(services), m_dates_of_sale(std::move(dates_of_sale)) {
  setObjectName("ReminderDateWindow");
  setFixedSize(550, 168);
  setStyleSheet(kStyle);
  create_controls();

  setWindowTitle(qs(read_setting("Name") + "   设定提示日期"));
  m_order->set_text(order_number);
  const DateTime now = m_services.clock.now();
  const std::string today = reminder_date_text(now.year, now.month, now.day);
  m_start->set_text(today);
  m_due->set_text(today);
}

void ReminderDateWindow::create_controls() {
  make_label(this, "开始日期：", {16, 16, 80, 32});
  m_start = make_box(this, "编辑框1", {96, 16, 154, 32});
  make_label(this, "提醒日期：", {266, 16, 80, 32});
  m_due = make_box(this, "编辑框2", {346, 16, 188, 32});
  make_label(this, "剩余天数：", {16, 62, 80, 32});
  m_days = make_box(this, "编辑框3", {96, 62, 124, 32});
  m_days->setReadOnly(true);
  make_label(this, "天", {226, 62, 24, 32});
  make_label(this, "绑定单号：", {266, 62, 80, 32});
  m_order = make_box(this, "编辑框4", {346, 62, 188, 32});
  m_order->setReadOnly(true);

  auto* set = new QPushButton("设定", this);
  set->setObjectName("图形按钮1");
  set->setGeometry(284, 110, 120, 44);
  auto* cancel = new QPushButton("取消", this);
  cancel->setObjectName("图形按钮2");
  cancel->setGeometry(414, 110, 120, 44);

  on_click(this, "图形按钮1", [this] { set_reminder_dates(); });
  on_click(this, "图形按钮2", [this] { cancel_reminder_dates(); });
  // The days follow either date: a changed start date changes them too.
  connect(m_start, &TextBox::changed, this, [this] { show_days_left(); });
  connect(m_due, &TextBox::changed, this, [this] { show_days_left(); });
}

void ReminderDateWindow::show_days_left() {
  m_days->set_text(std::to_string(reminder_days_between(m_start->text_utf8(), m_due->text_utf8())));
}

void ReminderDateWindow::set_reminder_dates() {
  const std::string question = "您确定此单号" + m_order->text_utf8() + "设定提醒功能吗？";
  if (m_services.messages.ask(question, "温馨提示：", Buttons::YesNo, Icon::Question) !=
      answer::kYes) {
    m_dates_of_sale("", "");
    return;
  }
  m_dates_of_sale(m_start->text_utf8(), m_due->text_utf8());
  m_services.messages.tell("恭喜您设定成功，请返回收款！");
  accept();
}

void ReminderDateWindow::cancel_reminder_dates() {
  m_dates_of_sale("", "");
  reject();
}

}  // namespace kasvel
