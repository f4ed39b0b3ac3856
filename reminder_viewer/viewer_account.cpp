#include "viewer_account.h"

#include "ini_file.h"
#include "private_profile.h"
#include "run_directory.h"
#include "shop_settings.h"

namespace kasvel {

std::optional<ViewerAccount> read_viewer_account(const std::filesystem::path& file) {
  ViewerAccount account;
  switch (private_file_state(file)) {
    case PrivateFile::Missing: return account;
    case PrivateFile::Exposed: return std::nullopt;
    case PrivateFile::Private: break;
  }
  if (std::string user = read_profile(file, "tixo", "User"); !user.empty()) account.user = user;
  if (std::string password = read_profile(file, "tixo", "Password"); !password.empty())
    account.password = password;
  if (const std::string port = read_profile(file, "tixo", "Port"); !port.empty()) {
    const std::optional<unsigned> value = port_number(port);
    if (!value) return std::nullopt;
    account.port = *value;
  }
  return account;
}

DbAddress viewer_address(const std::filesystem::path& run_dir, const ViewerAccount& account) {
  DbAddress address;
  address.host = read_whole_text(run_dir / "ipconfig.txt");
  address.database = ShopSettings(run_dir).store_database();
  address.user = account.user;
  address.password = account.password;
  address.port = account.port;
  return address;
}

bool connect_failed_for_settings(unsigned error) {
  switch (error) {
    case 1044:  // the account may not use the database
    case 1045:  // the account or its password refused
    case 1698:  // the account refused (its way of logging in)
    case 1049:  // no such database
    case 2005:  // no such host
      return true;
    default:
      return false;
  }
}

}  // namespace kasvel
