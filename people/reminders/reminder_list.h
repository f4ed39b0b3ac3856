#pragma once
// The list of reminders that the till's reminder list and the viewer's list
// of today's reminders both show: columns "ID", "设定日期", "提醒日期",
// "绑定单号", "是否联系".

#include "reminders.h"

#include <QRect>

#include <vector>

class QTreeWidget;
class QWidget;

namespace kasvel {

// The list "超级列表框1" at `place` in `parent`.
QTreeWidget* make_reminder_list(QWidget* parent, const QRect& place);

// Replaces the rows of the list by the reminders, one row each, in order.
void show_reminders(QTreeWidget* list, const std::vector<Reminder>& reminders);

}  // namespace kasvel
