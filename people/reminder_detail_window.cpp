/*
 * Makes the reminder sheet for the till, on the store database and the till's message box. Each
 * read of the sheet goes through read_waiting.
 */
#include "reminder_detail_window.h"

#include "services.h"
#include "window_parts.h"
#include "window_read.h"

namespace kasvel {

ReminderDetailWindow::ReminderDetailWindow(Services& services, const Reminder& reminder,
                                           QWidget* parent)
    : ReminderSheet(
          services.databases.store_db, services.messages, reminder,
          [&services](const std::function<void()>& read) {
            read_waiting(services, [&read] {
              read();
              // The read returns nothing itself; true only gives read_waiting a result.
              return true;
            });
          },
          parent) {
  setObjectName("ReminderDetailWindow");
  set_shop_title(*this, services.settings(), kReminderSheetTitle);
}

}  // namespace kasvel
