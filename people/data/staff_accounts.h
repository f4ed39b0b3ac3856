#pragma once
// Staff accounts (hydl): employees who are at the same time the login
// accounts. The login finds the account by name and checks the password here
// against its salted hash (an older row that still holds the password itself
// is re-hashed at that login). Registration, editing and deletion store the
// hash of a new password and never hand a stored one out: no list or box
// shows it.

#include "database.h"
#include "found.h"
#include "session.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// One employee as the staff windows show it: every column but the password.
struct StaffMember {
  std::string id;           // dlid1, given by the database
  std::string job_number;   // gh1
  std::string name;         // xm1: the account name used at login
  std::string sex;          // xb1: "男" or "女"
  std::string id_card;      // sfz1
  std::string address;      // zz1
  std::string rights;       // glylx1: "管理员" is the administrator
  std::string position;     // zw1
  std::string hire_date;    // rzsj1
  std::string salary;       // gz1: monthly base salary
  std::string month_sales;  // byxsje1
  std::string month_items;  // bysxjs1
  std::string month_days;   // bygzts1
  std::string total_sales;  // ljxsje1
  std::string total_days;   // ljzzts1
};
using StaffRows = std::optional<std::vector<StaffMember>>;

// Every employee in the order of their ids; nothing when the table cannot be
// read (a column missing included). `counted`, when given, follows the rows
// made so far, for a window that shows how far a read apart has got.
StaffRows all_staff(const DbHandle& db, std::atomic<std::size_t>* counted = nullptr);

struct StaffLookup {
  Found found = Found::Failed;
  StaffMember staff;  // when found
};
// The employee with this row id: No for an id text that is no id or a
// missing row, Failed when the database did not answer.
StaffLookup staff_by_id(const DbHandle& db, std::string_view id);

// How a change of the staff table ended. Administrator: the row is the
// administrator's and stays. RightsRefused: the rights would be the
// administrator's, which only an administrator gives. Unknown: the
// connection broke while the change was on its way and no new one could find
// out whether it was stored (it must not be sent again blindly).
enum class StaffChange { Done, NoRow, Administrator, RightsRefused, Failed, Unknown };

// Who stores the rights: only the administrator may store rights that the
// database takes for the administrator's ("管理员", and "管理员 " too: its
// collation ignores trailing blanks).
enum class RightsGiver { Administrator, Other };
RightsGiver rights_giver(const Session& session);

// Adds the employee (its id is ignored) with the hash of `password`.
StaffChange register_staff(const DbHandle& db, const StaffMember& staff,
                           std::string_view password, RightsGiver giver);
// Writes every value of the employee with `staff.id`; an empty
// `new_password` keeps the stored one. NoRow for an id that is no id or
// names no row.
StaffChange save_staff(const DbHandle& db, const StaffMember& staff,
                       std::string_view new_password, RightsGiver giver);
// Deletes the employee with this id unless the stored rights make it the
// administrator (Administrator; whatever a window shows meanwhile).
StaffChange delete_staff(const DbHandle& db, std::string_view id);

}  // namespace kasvel
