#pragma once
// How the reminder viewer reaches the store database: the host is the whole
// text of ipconfig.txt and the database is [shop] "Name word" of viru.ini,
// as for the till; the port, account and password come from tixo.ini beside
// the viewer, section [tixo] ("Port", "User", "Password"). A missing file
// or key means the values the viewer always used. The file holds a
// password, so it is used only while its owner alone may read and write it.

#include "database.h"

#include <filesystem>
#include <optional>
#include <string>

namespace kasvel {

struct ViewerAccount {
  std::string user = "root";
  std::string password = "qzvt461";
  unsigned port = 3336;
};

// The account tixo.ini names; nothing when the file may be read or changed
// by others than its owner, cannot be read, or names no valid port.
std::optional<ViewerAccount> read_viewer_account(const std::filesystem::path& file);

// Where the viewer of the run directory `run_dir` connects with `account`.
DbAddress viewer_address(const std::filesystem::path& run_dir, const ViewerAccount& account);

// Whether a connect that failed with the error number `error` was refused
// for what the settings files say (the account or password of tixo.ini, the
// database of viru.ini, the host of ipconfig.txt), which no waiting mends,
// rather than for a server that cannot be reached now.
bool connect_failed_for_settings(unsigned error);

}  // namespace kasvel
