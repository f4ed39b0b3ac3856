#pragma once
// Every change of a member's balance or points, with its line in the member
// account log (hygl), goes through here: recharges, points adjustments, the
// till's card payments and the points a sale earns.
//
// The member row is read under lock and the new value is the value stored
// now plus the change, written as number text: another till may have charged
// the card or added points since the window showed them, and that change
// must stay. Only the columns that change are written, so a balance change
// never puts back points read earlier, nor the other way round. The change
// and its log row are stored together or not at all.
//
// A change with a log row is safe to send again: the log row's card,
// document number, time and event are its key, looked for under the
// member's lock, and a change whose row is there already is not applied a
// second time. A caller that could not learn whether a change was stored
// (the connection went at the commit) sends the very same change again; a
// new change takes a new document number.

#include "database.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kasvel {

// The texts of a log row that the caller knows. The balance and points
// columns are filled here from the member row: `ye9` the balance after the
// change, `jf9` the points before it (for a points change the row shows the
// count that was changed).
struct MemberLogEntry {
  std::string cashier;       // syy9
  std::string document;      // djh9
  std::string time;          // sj9
  std::string member_name;   // hyxm9
  std::string card;          // kh9
  std::string member_class;  // dj9
  std::string amount;        // je9, as typed
  std::string bonus;         // s9, as typed
  std::string event;         // bz9
};

struct AccountChange {
  std::string member_id;                // xzhyid6
  std::optional<double> balance_change;  // added to the stored balance; a charge is negative
  std::optional<double> points_change;   // added to the stored points
  // A charge that would leave the balance below zero is refused.
  bool keep_balance_above_zero = false;
  std::optional<MemberLogEntry> log;    // appended to hygl with the change
  // The texts the change was computed from, as typed (a recharge's amount
  // and bonus, a points value): one with more significant digits than a
  // stored number keeps is refused (number_fits_stored_text).
  std::vector<std::string> typed_amounts;
  // The link an earlier sending of this very change went on, whose answer
  // was lost: sent again, the change first waits for the server to have
  // ended it, so that the earlier sending is seen if it was stored.
  DbLink earlier_sent_on;
};

enum class AccountResult {
  Done,
  NoMember,        // no member has this row id (deleted meanwhile, or no id at all)
  ShortOfBalance,  // the charge exceeds the balance stored now
  Failed,          // a statement failed; nothing was stored
  Unknown,         // the commit failed and nothing shows whether it was stored
  AlreadyStored,   // its log row is there: stored by an earlier send, not again
  Inexact,         // an amount, or the new balance or points, has more
                   // significant digits than the stored text keeps; nothing stored
};

struct AccountOutcome {
  AccountResult result = AccountResult::Failed;
  // Stored, by this call or by an earlier send of the same change.
  bool ok() const {
    return result == AccountResult::Done || result == AccountResult::AlreadyStored;
  }
  // As stored when the row was locked, and as stored by the change (for
  // AlreadyStored both as stored now).
  std::string balance_before;
  std::string points_before;
  std::string balance_after;
  std::string points_after;
  // Unknown: the link the change went on (for AccountChange::earlier_sent_on
  // of a sending again).
  DbLink sent_on;
};

// Inside a transaction the caller opened on `db` (the sale commit stores the
// card charge and the points with its sales rows). Nothing is committed
// here; on a failure the caller rolls the whole transaction back.
AccountOutcome change_member_account_in(const DbHandle& db, const AccountChange& change);

// The two halves of change_member_account_in, for work that sends the reads
// of several tables in one trip and their writes in another (the sale): the
// statement that locks the member's row ("" for a change without a usable
// row id or with an amount too long to store), and, from its row, the
// outcome with the statements that write the change appended to `writes`
// (not yet run) when it is Done.
std::string member_account_lock_statement(const AccountChange& change);
AccountOutcome member_account_after_lock(const DbRows& row, const AccountChange& change,
                                         std::vector<std::string>& writes);

// In a transaction of its own (recharges, points adjustments), committed
// when every statement succeeded and rolled back otherwise. A conflict with
// another till runs it again; when the connection fails at the commit, the
// log row is looked for once the server has ended the lost link: found, the
// change was stored.
AccountOutcome change_member_account(const DbHandle& db, const AccountChange& change);

// A row of the member account log as stored.
struct MemberLogRow {
  std::string id;       // hyglid
  MemberLogEntry entry;
  std::string balance;  // ye9
  std::string points;   // jf9
};

// The whole log in the order it was written (by row id); nothing when the
// query failed. `counted`, when given, follows the rows made so far, for a
// window that shows how far a read apart has got.
std::optional<std::vector<MemberLogRow>> member_log(const DbHandle& db,
                                                    std::atomic<std::size_t>* counted = nullptr);

// A short reason for the cashier ("会员已不存在" ...), "" for a stored change.
std::string account_result_text(AccountResult result);

}  // namespace kasvel
