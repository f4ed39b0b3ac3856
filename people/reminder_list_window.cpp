/*
 * Lists every reminder and opens the sheet of the row that is double-clicked. m_shown holds the
 * reminders in row order, so a row index picks its reminder. open_reminder stores that reminder in
 * m_chosen, readable through chosen_reminder(), before it opens kReminderDetailWindow.
 */
#include "reminder_list_window.h"

#include "first_read.h"
#include "look_up_failure.h"
#include "people_window_names.h"
#include "reminder_list.h"
#include "report_list.h"
#include "services.h"
#include "window_parts.h"
#include "window_read.h"

#include <QTreeWidget>

namespace kasvel {

ReminderListWindow::ReminderListWindow(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services) {
  setObjectName("ReminderListWindow");
  setFixedSize(770, 547);
  m_list = make_reminder_list(this, {0, 0, 770, 547});
  on_list_double_click(m_list, [this](QTreeWidgetItem* item) { open_reminder(item); });
  set_shop_title(*this, services.settings(), "定时查看窗口");
  read_once_shown(*this, [this] { load_reminder_list(); });
}

void ReminderListWindow::load_reminder_list() {
  // Every reminder the shop ever set: read apart from the window thread.
  ReadConnections own(m_services.databases);
  ReminderList reminders =
      read_apart(m_services, own, [&own] { return all_reminders(own.store(), &own.rows); });
  if (!reminders) {
    tell_look_up_failure(m_services.messages, "提醒", own.store());
    return;
  }
  // m_shown is replaced only after a good read, and the list is drawn from it, so row k always
  // matches m_shown[k].
  m_shown = std::move(*reminders);
  show_reminders(m_list, m_shown);
}

void ReminderListWindow::open_reminder(QTreeWidgetItem* item) {
  // A null item, or a row outside m_shown, opens nothing and leaves m_chosen as it was.
  const int row = item ? m_list->indexOfTopLevelItem(item) : -1;
  if (row < 0 || row >= static_cast<int>(m_shown.size())) return;
  m_chosen = m_shown[static_cast<std::size_t>(row)];
  m_services.windows.open(people_names::kReminderDetailWindow, this);
}

}  // namespace kasvel
