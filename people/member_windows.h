#pragma once
// Makers of the member windows, by their class names (people_window_names.h).

namespace kasvel {

struct Services;
class WindowRegistry;

// Adds the member windows. The service window hands its member to the
// window it was opened from when that is the till (a TillMember), else to
// nobody; the points panel works on the member shown by the window it was
// opened from (a MemberOnShow) and is made only from one. The import asks
// for its workbook first, makes nothing when the dialog is cancelled, and
// has the member manager it was opened from reload its list after storing.
// No maker checks rights: the entries that open the administrators' windows
// check them.
// Also adds the purchase history and its order detail, and the reminder
// windows (register_reminder_windows).
void register_member_windows(WindowRegistry& windows, Services& services);

// Adds ReminderDateWindow (from the sale being paid, a SaleReminderDates),
// ReminderListWindow and ReminderDetailWindow (from the list).
void register_reminder_windows(WindowRegistry& windows, Services& services);

}  // namespace kasvel
