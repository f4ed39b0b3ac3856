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
  bool stored() const { return status == Status::Stored || status == Status::AlreadyStored; }
  explicit operator bool() const { return stored(); }
};

// Writes every line under `number` and `time` in one statement of one
// transaction: either all rows are written or none stays behind. A conflict
// with another till runs it again. The order number and hold time are its
// key: a hold sent again after an outcome nobody could learn finds its rows
// and is not stored twice. When the connection fails at the commit, the rows
// are looked for on a new connection.
HoldOutcome write_held_order(const DbHandle& db, const std::vector<CartLine>& lines,
                             const std::string& number, const std::string& time);

// Every complete row of guadan in the order it was written, one entry per
// row (repeated numbers included); nothing when the table cannot be read.
std::optional<std::vector<HeldOrder>> read_held_orders(const DbHandle& db);

// Of the entries with the same order number only the first stays.
void drop_repeated_held_numbers(std::vector<HeldOrder>& orders);

// The complete rows of one held order, in the order they were written;
// nothing when the table cannot be read.
std::optional<std::vector<HeldRow>> read_held_rows(const DbHandle& db, const std::string& number);

struct TakenRows {
  std::vector<HeldRow> rows;  // the rows this call removed from the table
  bool failed = false;        // a delete could not be run
};

// Deletes the rows one by one and keeps those whose delete removed exactly
// one row: a row another till took meanwhile is left out, so that no line
// is restored twice.
TakenRows take_held_rows(const DbHandle& db, const std::vector<HeldRow>& rows);

// The cart line a held row becomes: factor 1 for an ordinary customer, the
// class factor of the member of the sale otherwise; a gift stays a gift
// (factor 0). Points and category stay empty.
CartLine restored_line(const HeldRow& row, bool member_loaded, const Figure& member_factor);

}  // namespace kasvel
