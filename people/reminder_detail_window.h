#pragma once
// The till's sheet of one reminder (see ReminderSheet), on the store
// database; its caption begins with the shop's name.

#include "reminder_sheet.h"

namespace kasvel {

struct Services;

class ReminderDetailWindow : public ReminderSheet {
  Q_OBJECT

 public:
  ReminderDetailWindow(Services& services, const Reminder& reminder, QWidget* parent = nullptr);
};

}  // namespace kasvel
