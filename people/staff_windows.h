#pragma once
// Makers of the staff windows, by their class names (people_window_names.h).

namespace kasvel {

struct Services;
class WindowRegistry;

// Adds NewStaffWindow, StaffListWindow and StaffPerformanceWindow. The edit
// and sample windows are opened by those windows themselves.
void register_staff_windows(WindowRegistry& windows, Services& services);

}  // namespace kasvel
