#pragma once
// The login's needs, a plain record without widgets: the login window and
// the start (startup.h) take it, app/ fills it.

#include "database.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace kasvel {

// What the login asks of the parts above the core: app/ gives the program's
// own (program_login_needs), the staff accounts of the shop's database and
// the updater the till carries.
struct LoginNeeds {
  enum class Result { LoggedIn, Refused, Failed };  // Failed: the accounts could not be read
  struct Login {
    Result result = Result::Failed;
    std::string role;  // "管理员" is the administrator
  };
  // Whether the staff accounts can be read at all: the connection reaches
  // the shop's database.
  std::function<bool(const DbHandle&)> accounts_readable;
  // The account with this password: its role, or why not.
  std::function<Login(const DbHandle&, std::string_view account, std::string_view password)> log_in;
  // Writes the updater the till carries to `file`, runnable; false when it
  // could not be written.
  std::function<bool(const std::filesystem::path&)> write_updater;
  // The file whose lock keeps a second copy of the program from running.
  std::string instance_lock_path;
};

}  // namespace kasvel
