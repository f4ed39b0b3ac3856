#pragma once
// The lines of the staff lists (the staff list and the salary window): each
// keeps its employee's row id as its line key (set_line_key), so that what a
// line shows is never read back, and the employee is found again by that id
// among the rows the window holds.

#include "staff_accounts.h"

#include <string_view>
#include <vector>

namespace kasvel {

// The employee of `staff` with this row id; none for "" or an id that no
// employee there has.
inline const StaffMember* employee_with_id(const std::vector<StaffMember>& staff,
                                           std::string_view id) {
  if (id.empty()) return nullptr;
  for (const StaffMember& employee : staff)
    if (employee.id == id) return &employee;
  return nullptr;
}

}  // namespace kasvel
