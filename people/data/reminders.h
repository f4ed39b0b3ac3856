#pragma once
// The order reminders (tixo): a start and a due date bound to a sale's order
// number, and whether the customer has been contacted. The sale writes one
// row per cart line, so an order has as many rows as lines; every reader
// lists one row per order, the one with the lowest id. Locking and unlocking
// change the contact state of that row alone, by id.
//
// The till's reminder windows and the reminder viewer share this module.

#include "database.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kasvel {

// The contact states of a reminder.
inline constexpr std::string_view kReminderContacted = "已联系";
inline constexpr std::string_view kReminderNotContacted = "未联系";

struct Reminder {
  std::string id;     // tixoid
  std::string start;  // tixokssj
  std::string due;    // tixojssj
  std::string order;  // tixodh
  std::string state;  // tixotxgl

  bool contacted() const { return state == kReminderContacted; }
};

// Reminders in the order of their ids, one per order number; nothing when
// the query failed (or there is no connection, or the table lacks a column).
using ReminderList = std::optional<std::vector<Reminder>>;

// Every reminder. `counted`, when given, follows the rows read so far, for a
// window that shows how far a read apart has got.
ReminderList all_reminders(const DbHandle& db, std::atomic<std::size_t>* counted = nullptr);
// The reminders due on the day whose date text is `due` ("2016年3月5日"):
// the due date text must equal it, so a date typed in another form
// ("2016-3-5") is never due.
ReminderList reminders_due_on(const DbHandle& db, std::string_view due);

// Keeps the first reminder of each order number (compared whole), in order.
void remove_repeated_reminders(std::vector<Reminder>& reminders);

enum class ReminderSave {
  Done,     // the row holds the new state
  NoRow,    // the id names no reminder (deleted meanwhile, or no id at all)
  Failed,   // nothing was written
  Unknown,  // the connection broke at the commit and could not be asked again
};

// Writes the contact state of the reminder with this row id, and nothing
// else of the row. A change whose commit answer was lost is settled by
// reading the row again on a new connection before anyone is told.
ReminderSave set_reminder_contacted(const DbHandle& db, std::string_view reminder_id,
                                    bool contacted);

// The number of days from the start date to the due date (negative when the
// due date lies earlier). Dates are read as year, month and day ("2016年3月5日",
// also "2016-3-5" or "2016/3/5"); a text that is no date counts as
// 1 January of the year 100.
long long reminder_days_between(std::string_view start, std::string_view due);

}  // namespace kasvel
