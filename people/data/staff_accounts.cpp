#include "staff_accounts.h"

#include "password_hash.h"
#include "sql_quote.h"

namespace kasvel {

StaffLogin log_in_staff(const DbHandle& db, std::string_view account, std::string_view password) {
  StaffLogin login;
  // The row is found by account name and the password checked here: the
  // stored password is a salted hash, not something SQL can compare.
  DbRows rows =
      db_query(db, "select * from hydl where xm1=" + sql_text(account) + " order by dlid1");
  if (!rows) return login;
  login.result = StaffLogin::Result::Refused;
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    const std::string stored = db_field(rows, "mm1");
    if (!verify_password(password, stored)) continue;
    login.result = StaffLogin::Result::LoggedIn;
    login.id = db_field(rows, "dlid1");
    login.role = db_field(rows, "glylx1");
    // An older row kept the password itself: store its hash from now on.
    if (needs_rehash(stored))
      if (auto id = sql_id(login.id))
        db_update(db, "hydl", "mm1=" + sql_text(hash_password(password)),
                  "dlid1=" + std::to_string(*id));
    break;
  }
  return login;
}

bool staff_accounts_readable(const DbHandle& db) {
  return static_cast<bool>(db_query(db, "select * from hydl"));
}

}  // namespace kasvel
