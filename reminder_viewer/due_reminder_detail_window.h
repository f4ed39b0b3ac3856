#pragma once
// The viewer's sheet of one reminder (see ReminderSheet), on the viewer's
// own connection; its caption is the sheet's title alone.

#include "reminder_sheet.h"

namespace kasvel {

class DueReminderDetailWindow : public ReminderSheet {
  Q_OBJECT

 public:
  DueReminderDetailWindow(DbSlot& database, MessageBox& messages, const Reminder& reminder,
                          QWidget* parent = nullptr);
};

}  // namespace kasvel
