#pragma once
// The main window of the reminder viewer: the reminders due today, one row
// per order. A double click on a row opens the reminder's sheet, and the
// list is read again after each lock or unlock there. Today is the day the
// window was made.
//
// The viewer is often started with the till, when the network may not be up
// yet: the window is up before anything waits on the network, and a list it
// could not read is read again every few seconds until it is, so that it
// shows today's reminders once the link is back without being started
// again. Each read runs on a worker of the window's and opens a connection
// of its own there (the window thread's sheet never shares it while it is
// read), which the window then keeps for the sheet. Closing the window ends
// a read waiting on a dead link within a moment.
//
// A connection or a query that fails is said on the window, so that an
// unreachable server is not taken for a day without reminders; the
// settings files are named only when they are what is wrong.

#include "database.h"
#include "reminders.h"

#include <QWidget>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

class QLabel;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace kasvel {

class Clock;
class MessageBox;
class WindowOpener;

// What the viewer needs of the desktop and where its files are.
struct ViewerServices {
  MessageBox& messages;
  WindowOpener& opener;
  const Clock& clock;
  std::filesystem::path run_dir;  // ipconfig.txt, viru.ini, tixo.ini
};

class DueRemindersWindow : public QWidget {
  Q_OBJECT

 public:
  explicit DueRemindersWindow(ViewerServices services, QWidget* parent = nullptr);
  ~DueRemindersWindow() override;

  // Reads the reminders due on the window's day, which "编辑框1" shows, on
  // the worker; the list shows them when they arrive. When that fails the
  // list stays as it was, the window says why ("连接提示"; the user is told
  // once, not at every try) and reads again on its timer ("时钟1") until
  // it can. Asked while a read is under way, it reads again after it.
  void load_due_reminders();
  // The double click: the sheet of the reminder of that row; beside the
  // rows, a warning.
  void open_reminder(QTreeWidgetItem* item);

  bool connected() const { return m_db.get() != nullptr; }

  // What a read on the worker hands the window.
  struct Read {
    DbHandle db;          // the connection it opened; none when that failed
    ReminderList due;     // nothing when they could not be read
    std::string failure;  // why not, for the notice
    // Failed for what the settings files say (tixo.ini, an account or
    // database the server refuses, a host that does not exist): said
    // without a warning box, as no waiting mends it.
    bool settings_wrong = false;
  };

 protected:
  // The first read starts once the window is shown.
  void showEvent(QShowEvent* event) override;

 private:
  void start_read();
  void take_read(Read read);
  void show_trouble(const QString& text);

  ViewerServices m_services;
  DbSlot m_db;  // the connection of the last read that connected, for the sheet
  std::vector<Reminder> m_shown;  // row by row
  QTreeWidget* m_list = nullptr;
  std::string m_day;  // the day the window was made, as the reminders store it
  QLabel* m_trouble = nullptr;  // "连接提示"
  QTimer* m_retry = nullptr;    // "时钟1": the next try after a read that failed
  bool m_shown_once = false;
  bool m_reading = false;     // a worker reads
  bool m_read_again = false;  // a read was asked for while one was under way
  // The failure was told in a box since the last read that worked.
  bool m_told = false;
  std::atomic<bool> m_stop{false};  // the window goes: the worker's waits end
  std::thread m_worker;
};

}  // namespace kasvel
