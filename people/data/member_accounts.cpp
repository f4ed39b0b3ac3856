/*
 * Changes a member's stored balance (ye6) and points (jf6) in xzhy and appends a log row to hygl,
 * all in one transaction. The lock statement selects the member's row for update, together with a
 * count of hygl rows that have the same card, document, time and event. member_account_after_lock
 * checks that row, adds the amounts exactly as text and builds the update and insert statements.
 * change_member_account_in runs them inside the transaction. change_member_account first waits for
 * an earlier send's connection, then runs the transaction. When the commit's answer is lost, it
 * settles the result by looking for the log row. The file also reads the whole log and gives each
 * result its message.
 */
#include "member_accounts.h"

#include "numbers.h"
#include "sql_quote.h"

#include <utility>
#include <vector>

namespace kasvel {
namespace {

// ye9 takes the balance after the change, while jf9 takes the points before it.
SqlColumns log_row(const MemberLogEntry& log, const AccountOutcome& amounts) {
  return {{"syy9", log.cashier},        {"djh9", log.document},
          {"sj9", log.time},            {"hyxm9", log.member_name},
          {"kh9", log.card},            {"dj9", log.member_class},
          {"je9", log.amount},          {"ye9", amounts.balance_after},
          {"s9", log.bonus},            {"jf9", amounts.points_before},
          {"bz9", log.event}};
}

// Takes the outcome by value, so the amounts read so far stay in what is returned.
AccountOutcome with(AccountOutcome outcome, AccountResult result) {
  outcome.result = result;
  return outcome;
}

// After a commit whose answer was lost: the log row, if it is there, shows
// that the change was stored. Without a log row, or without an answer,
// nobody can tell.
AccountResult result_after_unknown_commit(const DbHandle& lost, const AccountChange& change) {
  // Without a log entry there is no key to look for.
  if (!change.log) return AccountResult::Unknown;
  if (!db_lost_write_settled(lost)) return AccountResult::Unknown;
  const DbHandle& db = lost;
  const MemberLogEntry& log = *change.log;
  DbRows rows = db_query(db, "select hyglid from hygl where djh9=" + sql_text(log.document) +
                                 " and kh9=" + sql_text(log.card) + " and sj9=" +
                                 sql_text(log.time) + " and bz9=" + sql_text(log.event));
  if (!rows) return AccountResult::Unknown;
  // A found row gives Done, no row gives Failed, and a failed query gives Unknown.
  return db_row_count(rows) > 0 ? AccountResult::Done : AccountResult::Failed;
}

}  // namespace

std::string member_account_lock_statement(const AccountChange& change) {
  const auto id = sql_id(change.member_id);
  // An empty statement means the change cannot run; member_account_after_lock then gives the
  // reason.
  if (!id) return {};
  for (const std::string& typed : change.typed_amounts)
    if (!number_fits_stored_text(typed)) return {};
  // The key of a change sent before is looked for in the same statement
  // that locks the member: a send of the same change on another connection
  // waits for the lock, and then sees its log row. The look-up reads
  // without locking the log.
  std::string select = "select ye6, jf6";
  if (change.log) {
    const MemberLogEntry& log = *change.log;
    select += ", (select count(*) from hygl where kh9=" + sql_text(log.card) +
              " and djh9=" + sql_text(log.document) + " and sj9=" + sql_text(log.time) +
              " and bz9=" + sql_text(log.event) + ") as stored";
  }
  // For an id of 42 this ends "... from xzhy where xzhyid6=42 for update".
  return select + " from xzhy where xzhyid6=" + std::to_string(*id) + " for update";
}

AccountOutcome member_account_after_lock(const DbRows& row, const AccountChange& change,
                                         std::vector<std::string>& writes) {
  AccountOutcome out;
  const auto id = sql_id(change.member_id);
  // These checks repeat the lock statement's, in the same order. Called with a null row after an
  // empty lock statement, they return NoMember or Inexact before the row is looked at.
  if (!id) return with(out, AccountResult::NoMember);
  for (const std::string& typed : change.typed_amounts)
    if (!number_fits_stored_text(typed)) return with(out, AccountResult::Inexact);
  if (!row) return with(out, AccountResult::Failed);
  if (db_row_count(row) == 0) return with(out, AccountResult::NoMember);
  if (!db_read_field(row, "ye6", out.balance_before) ||
      !db_read_field(row, "jf6", out.points_before))
    return with(out, AccountResult::Failed);
  out.balance_after = out.balance_before;
  out.points_after = out.points_before;
  if (change.log) {
    std::string stored;
    if (!db_read_field(row, "stored", stored)) return with(out, AccountResult::Failed);
    // The count arrives as text. "0" means no earlier send; any other value, such as "1", returns
    // AlreadyStored with no writes.
    if (stored != "0") return with(out, AccountResult::AlreadyStored);
  }

  SqlColumns changes;
  if (change.balance_change) {
    // Balance 100.5 with a change of -120 gives -19.5; with keep_balance_above_zero set, that is
    // ShortOfBalance.
    const auto after = exact_sum_text(out.balance_before, *change.balance_change);
    if (!after) return with(out, AccountResult::Inexact);
    // Exact, so no leftover of binary fractions counts as a shortfall.
    if (change.keep_balance_above_zero && text_to_number(*after) < 0)
      return with(out, AccountResult::ShortOfBalance);
    out.balance_after = *after;
    changes.push_back({"ye6", out.balance_after});
  }
  if (change.points_change) {
    const auto after = exact_sum_text(out.points_before, *change.points_change);
    if (!after) return with(out, AccountResult::Inexact);
    out.points_after = *after;
    changes.push_back({"jf6", out.points_after});
  }
  // With neither amount changed, no update is built, but the log row is still inserted.
  if (!changes.empty())
    writes.push_back("update xzhy set " + sql_assignments(changes) +
                     " where xzhyid6=" + std::to_string(*id));
  // The insert follows the amounts, so the log row carries balance_after.
  if (change.log) writes.push_back("insert into hygl set " + sql_assignments(log_row(*change.log, out)));
  return with(out, AccountResult::Done);
}

AccountOutcome change_member_account_in(const DbHandle& db, const AccountChange& change) {
  if (!db) return with({}, AccountResult::Failed);
  const std::string lock = member_account_lock_statement(change);
  if (lock.empty()) {
    std::vector<std::string> none;
    return member_account_after_lock(nullptr, change, none);
  }
  DbRows row = db_query(db, lock);
  if (!row) return with({}, AccountResult::Failed);
  std::vector<std::string> writes;
  AccountOutcome out = member_account_after_lock(row, change, writes);
  // Any other result returns before a statement runs, and the transaction callback then gives
  // false.
  if (out.result != AccountResult::Done) return out;
  // The member's row is locked: its update matches it (a row updated to the
  // same values still counts); the log row is one insert.
  for (const std::string& write : writes) {
    const DbOutcome written = db_run(db, write);
    if (!written.ok) return with(out, AccountResult::Failed);
    // Zero affected rows on either write returns NoMember.
    if (written.affected == 0) return with(out, AccountResult::NoMember);
  }
  return with(out, AccountResult::Done);
}

AccountOutcome change_member_account(const DbHandle& db, const AccountChange& change) {
  AccountOutcome out;
  if (!db) return with(out, AccountResult::Failed);
  // A change sent before on a named connection must wait until that connection is gone. If the
  // wait fails, the result is Unknown and the name is returned in sent_on.
  if (change.earlier_sent_on.named() && !db_wait_until_gone(db, change.earlier_sent_on)) {
    out.sent_on = change.earlier_sent_on;
    return with(out, AccountResult::Unknown);
  }
  // The callback gives true only for Done.
  const DbCommit committed = db_run_transaction(db, [&](const DbHandle& tx) {
    out = change_member_account_in(tx, change);
    return out.result == AccountResult::Done;
  });
  if (committed == DbCommit::Unknown) {
    // The lost link is reported in sent_on, and the log row decides the result when it can.
    out.sent_on = db_lost_link(db);
    out.result = result_after_unknown_commit(db, change);
  }
  // Statements that all went through but a commit the server refused.
  else if (committed == DbCommit::Failed && out.result == AccountResult::Done)
    out.result = AccountResult::Failed;
  return out;
}

std::optional<std::vector<MemberLogRow>> member_log(const DbHandle& db,
                                                    std::atomic<std::size_t>* counted) {
  DbRows rows = db_query(db, "select * from hygl order by hyglid");
  if (!rows) return std::nullopt;
  std::vector<MemberLogRow> out;
  out.reserve(db_row_count(rows));
  // i counts the rows while db_next_row moves the cursor; a single unreadable field fails the
  // whole read.
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    MemberLogRow r;
    MemberLogEntry& e = r.entry;
    if (!db_read_field(rows, "hyglid", r.id) || !db_read_field(rows, "syy9", e.cashier) ||
        !db_read_field(rows, "djh9", e.document) || !db_read_field(rows, "sj9", e.time) ||
        !db_read_field(rows, "hyxm9", e.member_name) || !db_read_field(rows, "kh9", e.card) ||
        !db_read_field(rows, "dj9", e.member_class) || !db_read_field(rows, "je9", e.amount) ||
        !db_read_field(rows, "ye9", r.balance) || !db_read_field(rows, "s9", e.bonus) ||
        !db_read_field(rows, "jf9", r.points) || !db_read_field(rows, "bz9", e.event))
      return std::nullopt;
    out.push_back(std::move(r));
    // The counter is atomic, so another thread can read the progress while rows are read.
    if (counted) ++*counted;
  }
  return out;
}

std::string account_result_text(AccountResult result) {
  switch (result) {
    case AccountResult::Done:
    // AlreadyStored shows no message, like Done, because the change is in the database.
    case AccountResult::AlreadyStored: return "";
    case AccountResult::NoMember: return "会员已不存在";
    case AccountResult::ShortOfBalance: return "卡内余额不足";
    case AccountResult::Failed: return "数据库未能保存";
    case AccountResult::Unknown: return "无法确认是否已保存";
    case AccountResult::Inexact: return "金额超出可准确保存的位数（最多13位有效数字）";
  }
  // Reached only for a value outside the listed results.
  return "";
}

}  // namespace kasvel
