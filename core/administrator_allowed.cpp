#include "administrator_allowed.h"

#include "toast_window.h"

namespace kasvel {

bool administrator_allowed(const Session& session) {
  if (session.is_administrator()) return true;
  show_notice("对不起，您没有使用权限！");
  return false;
}

}  // namespace kasvel
