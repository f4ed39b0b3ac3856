#pragma once
// Who works at this till and where the program runs from. The login sets the
// account and its rights; every window that records or checks who did
// something reads them here.

#include "shop_settings.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace kasvel {

// The rights text of the administrator account.
inline constexpr std::string_view kAdministratorRole = "管理员";

struct Session {
  std::string cashier;  // account name (hydl.xm1) of the logged-in user
  std::string role;     // its rights text (hydl.glylx1)
  std::filesystem::path run_dir;  // the folder of the program's files

  bool is_administrator() const { return role == kAdministratorRole; }
  // A file of the run directory.
  std::filesystem::path file(std::string_view name) const { return run_dir / name; }
  // The shop's settings (viru.ini of the run directory).
  ShopSettings settings() const { return ShopSettings(run_dir); }
};

}  // namespace kasvel
