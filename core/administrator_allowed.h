#pragma once
// The one gate in front of the windows and entries kept for the
// administrator.

#include "services.h"

namespace kasvel {

// True for the administrator. Anyone else is told "对不起，您没有使用权限！"
// in a toast and gets false. The whole rights text decides, case and blanks
// significant: " 管理员" is not the administrator.
bool administrator_allowed(Services& services);

}  // namespace kasvel
