#include "due_reminders_window.h"

#include "clock.h"
#include "due_reminder_detail_window.h"
#include "look_up_failure.h"
#include "message_box.h"
#include "reminder_list.h"
#include "report_list.h"
#include "text_box.h"
#include "viewer_account.h"
#include "window_opener.h"

#include <QLabel>
#include <QTreeWidget>

namespace kasvel {
namespace {

constexpr int kWidth = 770, kHeight = 547;

constexpr const char* kStyle = R"(
#连接提示 { color: #c62828; font-size: 16px; font-weight: bold; background: #fff3f3;
           border: 1px solid #e57373; padding: 8px; }
)";

}  // namespace

DueRemindersWindow::DueRemindersWindow(ViewerServices services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)) {
  setObjectName("DueRemindersWindow");
  setFixedSize(kWidth, kHeight);
  setStyleSheet(kStyle);
  m_list = make_reminder_list(this, {0, 0, kWidth, kHeight});
  on_list_double_click(m_list, [this](QTreeWidgetItem* item) { open_reminder(item); });
  // The day the list is of, in the corner of the list (beside the columns,
  // so it hides no text of a row); the box only shows it.
  auto* day = new TextBox("编辑框1", this);
  day->setGeometry(kWidth - 136, kHeight - 32, 130, 26);
  day->setReadOnly(true);
  day->setFocusPolicy(Qt::NoFocus);
  m_trouble = new QLabel(this);
  m_trouble->setObjectName("连接提示");
  m_trouble->setGeometry(40, 200, kWidth - 80, 90);
  m_trouble->setWordWrap(true);
  m_trouble->setAlignment(Qt::AlignCenter);
  m_trouble->hide();

  connect_to_store();
  setWindowTitle("定时查看窗口");
  const DateTime now = m_services.clock.now();
  m_day = reminder_date_text(now.year, now.month, now.day);
  day->set_text(m_day);
  load_due_reminders();
}

void DueRemindersWindow::connect_to_store() {
  const std::optional<ViewerAccount> account =
      read_viewer_account(m_services.run_dir / "tixo.ini");
  if (!account) {
    show_trouble("tixo.ini 只能由文件所有者读写（请执行 chmod 600 tixo.ini），"
                 "没有连接数据库，看不到今天的提醒！");
    return;
  }
  const DbAddress a = viewer_address(m_services.run_dir, *account);
  m_db.replace(db_connect(a.host, a.user, a.password, a.database, a.port));
  if (!connected())
    show_trouble("无法连接数据库，看不到今天的提醒！\n请检查 ipconfig.txt、viru.ini 和 tixo.ini。");
}

void DueRemindersWindow::show_trouble(const QString& text) {
  m_trouble->setText(text);
  m_trouble->show();
  m_trouble->raise();
}

void DueRemindersWindow::load_due_reminders() {
  if (!connected()) return;
  const DbHandle db = m_db.get();
  ReminderList due = reminders_due_on(db, m_day);
  if (!due) {
    // Told as the till tells a failed read, and kept on the window once
    // the box is gone: the list is not today's.
    show_trouble("读取今天的提醒失败，请检查数据库连接！");
    tell_look_up_failure(m_services.messages, "提醒", db);
    return;
  }
  m_trouble->hide();
  m_shown = std::move(*due);
  show_reminders(m_list, m_shown);
}

void DueRemindersWindow::open_reminder(QTreeWidgetItem* item) {
  const int row = item ? m_list->indexOfTopLevelItem(item) : -1;
  if (row < 0 || row >= static_cast<int>(m_shown.size())) {
    m_services.messages.tell("对不起，您没有选择有效数据，请选择有效数据！");
    return;
  }
  DueReminderDetailWindow sheet(m_db, m_services.messages, m_shown[static_cast<std::size_t>(row)],
                                this);
  connect(&sheet, &ReminderSheet::state_saved, this, &DueRemindersWindow::load_due_reminders);
  m_services.opener.open_modal(sheet);
}

}  // namespace kasvel
