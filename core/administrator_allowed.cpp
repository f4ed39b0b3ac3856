/*
 * Lets the administrator through; anyone else gets the refusal toast and false.
 */
#include "administrator_allowed.h"

namespace kasvel {

bool administrator_allowed(Services& services) {
  if (services.session.is_administrator()) return true;
  services.toast.show("对不起，您没有使用权限！");
  return false;
}

}  // namespace kasvel
