/*
 * Registers the three staff windows by their class names and puts their menu entries under "员工管理".
 */
#include "staff_windows.h"

#include "new_staff_window.h"
#include "people_window_names.h"
#include "services.h"
#include "staff_list_window.h"
#include "staff_performance_window.h"
#include "window_registration.h"

namespace kasvel {

void register_staff_windows(WindowRegistry& windows, Services& services) {
  namespace names = people_names;
  add_window<NewStaffWindow>(windows, services, names::kNewStaffWindow);
  add_window<StaffListWindow>(windows, services, names::kStaffListWindow);
  add_window<StaffPerformanceWindow>(windows, services, names::kStaffPerformanceWindow);
  // Only the last two entries go in the "-管理员工" submenu and carry the trailing true.
  windows.add_menu_entries({
      // Open to every role: the window itself lets only an administrator
      // give the administrator's rights.
      {{"员工管理", 1, 10}, "注册新员工", opens(names::kNewStaffWindow)},
      {{"员工管理", 2, 10, "-管理员工"}, "员工总管理", opens(names::kStaffListWindow), true},
      {{"员工管理", 2, 20, "-管理员工"}, "员工业绩", opens(names::kStaffPerformanceWindow), true},
  });
}

}  // namespace kasvel
