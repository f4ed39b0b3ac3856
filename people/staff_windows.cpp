#include "staff_windows.h"

#include "new_staff_window.h"
#include "people_window_names.h"
#include "services.h"
#include "staff_list_window.h"
#include "staff_performance_window.h"

namespace kasvel {

void register_staff_windows(WindowRegistry& windows, Services& services) {
  windows.add(std::string(people_names::kNewStaffWindow),
              [&services](QWidget*) -> QDialog* { return new NewStaffWindow(services); });
  windows.add(std::string(people_names::kStaffListWindow),
              [&services](QWidget*) -> QDialog* { return new StaffListWindow(services); });
  windows.add(std::string(people_names::kStaffPerformanceWindow),
              [&services](QWidget*) -> QDialog* { return new StaffPerformanceWindow(services); });
  namespace names = people_names;
  windows.add_menu_entries({
      // Open to every role: the window itself lets only an administrator
      // give the administrator's rights.
      {{"员工管理", 1, 10}, "注册新员工", opens(names::kNewStaffWindow)},
      {{"员工管理", 2, 10, "-管理员工"}, "员工总管理", opens(names::kStaffListWindow), true},
      {{"员工管理", 2, 20, "-管理员工"}, "员工业绩", opens(names::kStaffPerformanceWindow), true},
  });
}

}  // namespace kasvel
