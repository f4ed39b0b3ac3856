#pragma once
// Every reminder, one row per order (its first reminder row). A double
// click on a row opens the reminder's sheet, where it is locked once the
// customer has been contacted; the list is read again after each lock or
// unlock.

#include "reminders.h"

#include <QDialog>

#include <optional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace kasvel {

struct Services;

class ReminderListWindow : public QDialog {
  Q_OBJECT

 public:
  explicit ReminderListWindow(Services& services, QWidget* parent = nullptr);

  // Reads the reminders, apart from the window thread (the window's first
  // read, once it is on screen); when that fails the user is told and the
  // list stays as it was.
  void load_reminder_list();
  // The double click on a row opens its sheet; beside the rows, nothing.
  void open_reminder(QTreeWidgetItem* item);
  // The reminder whose sheet is being opened.
  const std::optional<Reminder>& chosen_reminder() const { return m_chosen; }

 private:
  Services& m_services;
  std::vector<Reminder> m_shown;  // row by row
  std::optional<Reminder> m_chosen;
  QTreeWidget* m_list = nullptr;
};

}  // namespace kasvel
