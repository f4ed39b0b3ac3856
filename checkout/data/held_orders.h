#pragma once
// Held orders: a sale put aside in the table guadan, one row per cart line
// under the sale's order number, and taken back into a cart later. The table
// is shared by every till on the same store database, so an order may be
// taken back at any till, and two tills may try at the same moment.

#include "cart.h"
#include "database.h"

#include <optional>
#include <string>
#include <vector>

namespace kasvel {

// One held order as the panel lists it: its number and the time of its first
// row.
struct HeldOrder {
  std::string number;
  std::string time;
  bool operator==(const HeldOrder&) const = default;
};

// A row of guadan: its id and the cart line it holds (all but the points
// and the category).
struct HeldRow {
  long long id = 0;
  CartLine line;
  std::string number;
};

struct HoldOutcome {
  enum class Status {
    Stored,
    AlreadyStored,  // rows of this number and time are there: an earlier send
    Failed,         // nothing stored (no connection, a statement refused)
    Unknown,        // the connection went at the commit and nobody can tell
  };
  Status status = Status::Failed;
  // Unknown: the link the hold went on, which a hold sent again waits to see
  // ended first (db_wait_until_gone).
  DbLink sent_on;
  bool stored() const { return status == Status::Stored || status == Status::AlreadyStored; }
  explicit operator bool() const { return stored(); }
};

// Writes every line under `number` and `time` in one statement of one
// transaction: either all rows are written or none stays behind. A conflict
// with another till runs it again. The order number and hold time are its
// key: a hold sent again after an outcome nobody could learn finds its rows
// and is not stored twice, once the server has ended the link the earlier
// one went on (`earlier`, named when there was one; Unknown while that
// cannot be told). When the connection fails at the commit, the rows are
// looked for once the server has ended the lost link.
HoldOutcome write_held_order(const DbHandle& db, const std::vector<CartLine>& lines,
                             const std::string& number, const std::string& time,
                             const DbLink& earlier = {});

// Every complete row of guadan in the order it was written, one entry per
// row (repeated numbers included); nothing when the table cannot be read.
// The marks of orders being taken back (take_held_rows) hold no line and
// are not listed.
std::optional<std::vector<HeldOrder>> read_held_orders(const DbHandle& db);

// Of the entries with the same order number only the first stays.
void drop_repeated_held_numbers(std::vector<HeldOrder>& orders);

// The complete rows of one held order, in the order they were written;
// nothing when the table cannot be read.
std::optional<std::vector<HeldRow>> read_held_rows(const DbHandle& db, const std::string& number);

// Taking rows back, so that every held line ends either still held or in
// exactly one till's cart, also when the answer is lost on the way: one
// transaction locks the rows, deletes those still there and leaves a mark
// of this taking (a row of its own, under a number no order has) that says,
// once the server has ended a link whose answer was lost, whether it was
// committed. Rows another till took meanwhile are left out.
struct TakenRows {
  enum class Status {
    Taken,    // `rows` are this till's now, and held no more
    Failed,   // nothing taken: the rows are still held (or were taken elsewhere)
    Unknown,  // the answer was lost and it could not be found out yet
  };
  Status status = Status::Failed;
  std::vector<HeldRow> rows;  // Taken: the rows this till took (none: all taken elsewhere)
  // Taken after a lost answer found out, or Unknown: the answer was lost.
  bool answer_lost = false;
  // Unknown: what finds it out later (settle_taken_rows).
  std::string mark;
  DbLink sent_on;
  std::vector<HeldRow> locked;  // the rows the taking deleted, if it committed
};

TakenRows take_held_rows(const DbHandle& db, const std::vector<HeldRow>& rows);

// A taking whose outcome was Unknown, found out now: Taken (its rows) or
// Failed once the server has ended the link it went on; Unknown again while
// that cannot be told.
TakenRows settle_taken_rows(const DbHandle& db, const TakenRows& unknown);

// The cart line a held row becomes: factor 1 for an ordinary customer, the
// class factor of the member of the sale otherwise; a gift stays a gift
// (factor 0). Points and category stay empty.
CartLine restored_line(const HeldRow& row, bool member_loaded, const Figure& member_factor);

}  // namespace kasvel
