#include "reminder_detail_window.h"

#include "services.h"
#include "settings.h"

namespace kasvel {

ReminderDetailWindow::ReminderDetailWindow(Services& services, const Reminder& reminder,
                                           QWidget* parent)
    : ReminderSheet(services.databases.store_db, services.messages, reminder, parent) {
  setObjectName("ReminderDetailWindow");
  setWindowTitle(QString::fromStdString(read_setting("Name") + "   " + kReminderSheetTitle));
}

}  // namespace kasvel
