#include "staff_windows.h"

#include "new_staff_window.h"
#include "services.h"
#include "staff_list_window.h"
#include "staff_performance_window.h"
#include "window_names.h"

namespace kasvel {

void register_staff_windows(WindowRegistry& windows, Services& services) {
  windows.add(std::string(window_names::kNewStaffWindow),
              [&services](QWidget*) -> QDialog* { return new NewStaffWindow(services); });
  windows.add(std::string(window_names::kStaffListWindow),
              [&services](QWidget*) -> QDialog* { return new StaffListWindow(services); });
  windows.add(std::string(window_names::kStaffPerformanceWindow),
              [&services](QWidget*) -> QDialog* { return new StaffPerformanceWindow(services); });
}

}  // namespace kasvel
