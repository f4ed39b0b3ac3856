/*
 * Builds a ReminderSheet for one reminder, passing an empty fourth argument, then gives the window
 * its object name and caption.
 */
#include "due_reminder_detail_window.h"

namespace kasvel {

DueReminderDetailWindow::DueReminderDetailWindow(DbSlot& database, MessageBox& messages,
                                                 const Reminder& reminder, QWidget* parent)
    : ReminderSheet(database, messages, reminder, {}, parent) {
  setObjectName("DueReminderDetailWindow");
  setWindowTitle(kReminderSheetTitle);
}

}  // namespace kasvel
