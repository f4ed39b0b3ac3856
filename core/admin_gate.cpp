#include "admin_gate.h"

#include "login_window.h"
#include "toast_window.h"

namespace kasvel {

bool administrator_allowed() {
  // Whole texts, case and blanks significant: " 管理员" is not the administrator.
  if (current_role() == "管理员") return true;
  show_toast("对不起，您没有使用权限！", 0, 0, 0, {}, 0, 300, 100);
  return false;
}

}  // namespace kasvel
