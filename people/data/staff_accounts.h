#pragma once
// Staff accounts (hydl) as the login uses them: the account found by name,
// the password checked here against its salted hash, and an older row that
// still holds the password itself re-hashed at that login.

#include "database.h"

#include <string>
#include <string_view>

namespace kasvel {

struct StaffLogin {
  enum class Result { LoggedIn, Refused, Failed };
  Result result = Result::Failed;  // Failed: the accounts could not be read
  std::string id;    // dlid1 of the account
  std::string role;  // glylx1: "管理员" is the administrator
};

// The first account of this name (lowest id) whose password matches.
StaffLogin log_in_staff(const DbHandle& db, std::string_view account, std::string_view password);

// Whether the accounts table can be read at all: the start-up's check that
// the connection reaches the shop's database.
bool staff_accounts_readable(const DbHandle& db);

}  // namespace kasvel
