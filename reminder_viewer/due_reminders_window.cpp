#include "due_reminders_window.h"

#include "clock.h"
#include "due_reminder_detail_window.h"
#include "look_up_failure.h"
#include "message_box.h"
#include "qt_text.h"
#include "reminder_list.h"
#include "report_list.h"
#include "text_box.h"
#include "viewer_account.h"
#include "window_opener.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <utility>

namespace kasvel {
namespace {

constexpr int kWidth = 770, kHeight = 547;

constexpr const char* kStyle = R"(
#连接提示 { color: #c62828; font-size: 16px; font-weight: bold; background: #fff3f3;
           border: 1px solid #e57373; padding: 8px; }
)";

// How long after a read that failed the next one starts: soon enough that
// the list is there moments after the link is back, seldom enough that a
// server that refuses the account is not asked all the time.
constexpr std::chrono::milliseconds kRetryInterval{5000};

// Reads today's reminders from the run directory's settings, on the worker:
// nothing here touches the window. `stop` ends a wait on a dead link.
DueRemindersWindow::Read read_due_reminders(const std::filesystem::path& run_dir,
                                            const std::string& day,
                                            const std::atomic<bool>& stop) {
  DueRemindersWindow::Read read;
  // Read at every try, so that a file put right is taken without a restart.
  const std::optional<ViewerAccount> account = read_viewer_account(run_dir / "tixo.ini");
  if (!account) {
    read.settings_wrong = true;
    read.failure = "tixo.ini 只能由文件所有者读写（请执行 chmod 600 tixo.ini），"
                   "没有连接数据库，看不到今天的提醒！";
    return read;
  }
  const DbAddress a = viewer_address(run_dir, *account);
  const DbStopWhen stopping(stop);
  unsigned error = 0;
  read.db = db_connect(a.host, a.user, a.password, a.database, a.port, error);
  if (!read.db) {
    // A server that cannot be reached now is not a settings file to check.
    read.settings_wrong = connect_failed_for_settings(error);
    read.failure = read.settings_wrong
                       ? "无法连接数据库，看不到今天的提醒！\n请检查 ipconfig.txt、viru.ini 和 tixo.ini。"
                       : look_up_failure_text("提醒", error);
    return read;
  }
  // Bounded as the till's look-ups are: a link that dies in the middle of
  // the read is said within seconds and tried again.
  const DbTimeLimit limits(kDbLookUpLimits);
  read.due = reminders_due_on(read.db, day);
  // Asked here, where the statement failed.
  if (!read.due) read.failure = look_up_failure_text("提醒", read.db);
  return read;
}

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
  m_retry = new QTimer(this);
  m_retry->setObjectName("时钟1");
  m_retry->setSingleShot(true);
  m_retry->setInterval(kRetryInterval);
  connect(m_retry, &QTimer::timeout, this, &DueRemindersWindow::load_due_reminders);

  setWindowTitle("定时查看窗口");
  const DateTime now = m_services.clock.now();
  m_day = reminder_date_text(now.year, now.month, now.day);
  day->set_text(m_day);
}

DueRemindersWindow::~DueRemindersWindow() {
  // A read waiting on a dead link ends within a moment; what it hands over
  // finds no window.
  m_stop = true;
  if (m_worker.joinable()) m_worker.join();
}

void DueRemindersWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (std::exchange(m_shown_once, true)) return;
  load_due_reminders();
}

void DueRemindersWindow::show_trouble(const QString& text) {
  m_trouble->setText(text);
  m_trouble->show();
  m_trouble->raise();
}

void DueRemindersWindow::load_due_reminders() {
  if (m_reading) {
    // The one under way may have been sent before what made this one asked
    // for (a lock on the sheet).
    m_read_again = true;
    return;
  }
  m_retry->stop();
  start_read();
}

void DueRemindersWindow::start_read() {
  m_reading = true;
  // The last one has handed its read over: it ends at once.
  if (m_worker.joinable()) m_worker.join();
  QPointer<DueRemindersWindow> self(this);
  m_worker = std::thread([self, run_dir = m_services.run_dir, day = m_day, &stop = m_stop] {
    Read read = read_due_reminders(run_dir, day, stop);
    QMetaObject::invokeMethod(
        qApp,
        [self, read = std::move(read)]() mutable {
          if (self) self->take_read(std::move(read));
        },
        Qt::QueuedConnection);
  });
}

void DueRemindersWindow::take_read(Read read) {
  m_reading = false;
  // The sheet works on the connection of the latest read that opened one.
  if (read.db) m_db.replace(std::move(read.db));
  const bool listed = read.due.has_value();
  if (listed) {
    m_trouble->hide();
    m_told = false;
    m_shown = std::move(*read.due);
    show_reminders(m_list, m_shown);
  } else {
    // The list is not today's: it stays as it was, said so on the window
    // for as long as it is not, and is read again soon.
    show_trouble(qs(read.failure));
    m_retry->start();
  }
  if (std::exchange(m_read_again, false)) load_due_reminders();
  // Told as the till tells a failed read, once: the notice stays on the
  // window while the tries go on. Last, as the box waits for the user while
  // the window goes on reading.
  if (!listed && !read.settings_wrong && !std::exchange(m_told, true))
    tell_look_up_failure(m_services.messages, read.failure);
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
