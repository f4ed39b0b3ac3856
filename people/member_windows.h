#pragma once
// Makers of the member windows, by their class names (window_names.h).

namespace kasvel {

struct Services;
class WindowRegistry;

// Adds NewMemberWindow, MemberClassWindow and MemberServiceWindow. The
// service window hands its member to the window it was opened from when that
// is the till (a TillMember), else to nobody.
// Also adds the purchase history and its order detail, and the reminder
// windows (register_reminder_windows).
void register_member_windows(WindowRegistry& windows, Services& services);

// Adds ReminderDateWindow (from the sale being paid, a SaleReminderDates),
// ReminderListWindow and ReminderDetailWindow (from the list).
void register_reminder_windows(WindowRegistry& windows, Services& services);

}  // namespace kasvel
