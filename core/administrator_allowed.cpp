#include "administrator_allowed.h"

#include "toast_window.h"

namespace kasvel {

bool administrator_allowed(const Session& session) {
  if (session.is_administrator()) return true;
  show_toast("对不起，您没有使用权限！", 0, 0, 0, {}, 0, 300, 100);
  return false;
}

}  // namespace kasvel
