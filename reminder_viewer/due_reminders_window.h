#pragma once
// The main window of the reminder viewer: the reminders due today, one row
// per order. It opens its own connection to the store database when it is
// made and keeps it; a double click on a row opens the reminder's sheet,
// and the list is read again after each lock or unlock there. Today is the
// day the window was made.
//
// A connection or a query that fails is said on the window, so that an
// unreachable server is not taken for a day without reminders.

#include "database.h"
#include "reminders.h"

#include <QWidget>

#include <filesystem>
#include <string>
#include <vector>

class QLabel;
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

  // Reads the reminders due on the window's day, which "编辑框1" shows;
  // when that fails the list stays as it was, the user is told why and the
  // window says so.
  void load_due_reminders();
  // The double click: the sheet of the reminder of that row; beside the
  // rows, a warning.
  void open_reminder(QTreeWidgetItem* item);

  bool connected() const { return m_db.get() != nullptr; }

 private:
  void connect_to_store();
  void show_trouble(const QString& text);

  ViewerServices m_services;
  DbSlot m_db;  // the viewer's one connection
  std::vector<Reminder> m_shown;  // row by row
  QTreeWidget* m_list = nullptr;
  std::string m_day;  // the day the window was made, as the reminders store it
  QLabel* m_trouble = nullptr;  // "连接提示"
};

}  // namespace kasvel
