#include "staff_accounts.h"

#include "password_hash.h"
#include "session.h"
#include "sql_quote.h"

namespace kasvel {
namespace {

struct StaffColumn {
  const char* column;
  std::string StaffMember::*member;
};

// Every column of hydl but the id and the password, in the order the
// statements write them.
constexpr StaffColumn kStaffColumns[] = {
    {"gh1", &StaffMember::job_number},    {"xm1", &StaffMember::name},
    {"xb1", &StaffMember::sex},           {"sfz1", &StaffMember::id_card},
    {"zz1", &StaffMember::address},       {"glylx1", &StaffMember::rights},
    {"zw1", &StaffMember::position},      {"rzsj1", &StaffMember::hire_date},
    {"gz1", &StaffMember::salary},        {"byxsje1", &StaffMember::month_sales},
    {"bysxjs1", &StaffMember::month_items}, {"bygzts1", &StaffMember::month_days},
    {"ljxsje1", &StaffMember::total_sales}, {"ljzzts1", &StaffMember::total_days},
};

constexpr const char* kSelectStaff = "select * from hydl";

// The employee at the cursor; false when a column cannot be read. The
// password is read past: it must be there, but it is nobody's to see.
bool read_staff(const DbRows& rows, StaffMember& staff) {
  std::string password;
  if (!db_read_field(rows, "dlid1", staff.id) || !db_read_field(rows, "mm1", password))
    return false;
  for (const StaffColumn& c : kStaffColumns)
    if (!db_read_field(rows, c.column, staff.*c.member)) return false;
  return true;
}

// The assignments of an insert or update; the password hash follows the
// account name when there is one to write.
std::string staff_assignments(const StaffMember& staff, const std::string& password_hash) {
  SqlColumns values;
  for (const StaffColumn& c : kStaffColumns) {
    values.push_back({c.column, staff.*c.member});
    if (c.member == &StaffMember::name && !password_hash.empty())
      values.push_back({"mm1", password_hash});
  }
  return sql_assignments(values);
}

std::string id_condition(long long id) { return " where dlid1=" + std::to_string(id); }

// Whether the row with this id is there, asked after a commit whose answer
// was lost once the server has ended the lost link; nothing when nobody can
// tell.
std::optional<bool> row_there_after_lost_commit(const DbHandle& lost, const std::string& condition) {
  if (!db_lost_write_settled(lost)) return std::nullopt;
  const DbHandle& fresh = lost;
  DbRows rows = db_query(fresh, "select dlid1 from hydl" + condition);
  if (!rows) return std::nullopt;
  return db_row_count(rows) > 0;
}

// Whether the row's stored rights are the administrator's as the database
// compares texts: its collation ignores trailing blanks, so "管理员 " is the
// administrator's rights text to every statement, though the program grants
// nothing for it and the till's status line shows it as "管理员". Nothing
// when it cannot be read.
std::optional<bool> stored_rights_are_administrators(const DbHandle& t, long long id) {
  DbRows row = db_query(t, "select glylx1=" + sql_text(kAdministratorRole) +
                               " as administrator from hydl" + id_condition(id));
  std::string administrator;
  if (!row || db_row_count(row) == 0 || !db_read_field(row, 0, administrator))
    return std::nullopt;
  return administrator == "1";
}

// Whoever is not the administrator may store any rights but the
// administrator's, judged on the row as written, before the commit: nothing
// when they may stay, RightsRefused when not, Failed when unreadable.
std::optional<StaffChange> rights_refusal(const DbHandle& t, long long id, RightsGiver giver) {
  if (giver == RightsGiver::Administrator) return std::nullopt;
  const std::optional<bool> administrators = stored_rights_are_administrators(t, id);
  if (!administrators) return StaffChange::Failed;
  if (*administrators) return StaffChange::RightsRefused;
  return std::nullopt;
}

}  // namespace

RightsGiver rights_giver(const Session& session) {
  return session.is_administrator() ? RightsGiver::Administrator : RightsGiver::Other;
}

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
  return static_cast<bool>(db_query(db, kSelectStaff));
}

StaffRows all_staff(const DbHandle& db, std::atomic<std::size_t>* counted) {
  DbRows rows = db_query(db, std::string(kSelectStaff) + " order by dlid1");
  if (!rows) return std::nullopt;
  std::vector<StaffMember> out;
  out.reserve(db_row_count(rows));
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    StaffMember staff;
    // A column that cannot be read is missing from every row: a list
    // without it would pass for a shop without staff.
    if (!read_staff(rows, staff)) return std::nullopt;
    out.push_back(std::move(staff));
    if (counted) ++*counted;
  }
  return out;
}

StaffLookup staff_by_id(const DbHandle& db, std::string_view id) {
  StaffLookup out;
  const auto row_id = sql_id(id);
  if (!row_id) {
    out.found = Found::No;
    return out;
  }
  DbRows rows = db_query(db, kSelectStaff + id_condition(*row_id));
  if (!rows) return out;
  if (db_row_count(rows) == 0) {
    out.found = Found::No;
    return out;
  }
  out.found = read_staff(rows, out.staff) ? Found::Yes : Found::Failed;
  return out;
}

StaffChange register_staff(const DbHandle& db, const StaffMember& staff,
                           std::string_view password, RightsGiver giver) {
  if (!db) return StaffChange::Failed;
  const std::string hash = hash_password(password);
  const std::string sql = "insert into hydl set " + staff_assignments(staff, hash);
  StaffChange refused = StaffChange::Failed;
  const DbCommit commit = db_run_transaction(db, [&](const DbHandle& t) {
    refused = StaffChange::Failed;
    const DbOutcome r = db_run(t, sql);
    if (!r.ok || r.affected != 1) return false;
    const auto refusal = rights_refusal(t, static_cast<long long>(r.insert_id), giver);
    if (refusal) refused = *refusal;
    return !refusal;
  });
  if (commit == DbCommit::Committed) return StaffChange::Done;
  if (commit == DbCommit::Failed) return refused;
  // Accounts are not unique, but the salted hash is this registration's
  // alone: the row, if it was stored, is found by it.
  const auto there = row_there_after_lost_commit(db, " where mm1=" + sql_text(hash));
  if (!there) return StaffChange::Unknown;
  return *there ? StaffChange::Done : StaffChange::Failed;
}

StaffChange save_staff(const DbHandle& db, const StaffMember& staff,
                       std::string_view new_password, RightsGiver giver) {
  const auto id = sql_id(staff.id);
  if (!id) return StaffChange::NoRow;
  if (!db) return StaffChange::Failed;
  // Hashed once: should the statement have to be sent again, it writes the
  // very same row.
  const std::string hash = new_password.empty() ? std::string() : hash_password(new_password);
  const std::string sql =
      "update hydl set " + staff_assignments(staff, hash) + id_condition(*id);
  StaffChange refused = StaffChange::Failed;
  const DbCommit commit = db_run_transaction(db, [&](const DbHandle& t) {
    refused = StaffChange::Failed;
    const DbOutcome r = db_run(t, sql);
    if (r.ok && r.affected == 0) refused = StaffChange::NoRow;
    if (!r.ok || r.affected == 0) return false;
    const auto refusal = rights_refusal(t, *id, giver);
    if (refusal) refused = *refusal;
    return !refusal;
  });
  if (commit == DbCommit::Committed) return StaffChange::Done;
  if (commit == DbCommit::Failed) return refused;
  // Writing the same values again changes nothing if the first write was
  // stored, and stores them if it was not; the rights were judged on these
  // very values before the commit.
  if (!db_lost_write_settled(db)) return StaffChange::Unknown;
  const DbHandle& fresh = db;
  const DbOutcome again = db_write(fresh, sql);
  if (again.ok) return StaffChange::Done;
  return again.error == 0 ? StaffChange::NoRow : StaffChange::Failed;
}

StaffChange delete_staff(const DbHandle& db, std::string_view id_text) {
  const auto id = sql_id(id_text);
  if (!id) return StaffChange::NoRow;
  if (!db) return StaffChange::Failed;
  const std::string condition = id_condition(*id);
  StaffChange refused = StaffChange::Failed;
  const DbCommit commit = db_run_transaction(db, [&](const DbHandle& t) {
    refused = StaffChange::Failed;
    // The stored rights decide, read under lock: a rights box edited
    // without saving, or a change by another till, does not.
    DbRows row = db_query(t, "select glylx1 from hydl" + condition + " for update");
    std::string rights;
    if (!row) return false;
    if (db_row_count(row) == 0) {
      refused = StaffChange::NoRow;
      return false;
    }
    if (!db_read_field(row, "glylx1", rights)) return false;
    if (rights == kAdministratorRole) {
      refused = StaffChange::Administrator;
      return false;
    }
    return db_write(t, "delete from hydl" + condition).ok;
  });
  if (commit == DbCommit::Committed) return StaffChange::Done;
  if (commit == DbCommit::Failed) return refused;
  const auto there = row_there_after_lost_commit(db, condition);
  if (!there) return StaffChange::Unknown;
  return *there ? StaffChange::Failed : StaffChange::Done;
}

}  // namespace kasvel
