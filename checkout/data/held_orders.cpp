#include "held_orders.h"

#include "line_edit.h"
#include "sql_quote.h"

#include <cstdio>
#include <random>
#include <set>
#include <string_view>

namespace kasvel {
namespace {

// The held columns: cart columns 0-9 in this order, then the order number
// and the hold time.
constexpr const char* kLineColumns[] = {"sptm11", "spmc11",   "yj11",   "zk11",   "sl11",
                                        "xj11",   "xiaoji11", "idid11", "xykc11", "spjj11"};
constexpr int kHeldLineColumns = 10;

// Reads the row at the cursor; false when a column of the table is missing.
bool read_row(const DbRows& rows, HeldRow& row, std::string& time) {
  if (!db_read_field(rows, "gdid11", row.id)) return false;
  for (int c = 0; c < kHeldLineColumns; ++c) {
    std::string text;
    if (!db_read_field(rows, kLineColumns[c], text)) return false;
    set_cart_cell(row.line, c, std::move(text));
  }
  return db_read_field(rows, "danhao11", row.number) && db_read_field(rows, "gdsj11", time);
}

}  // namespace

namespace {

// The number under which a taking's mark is written: no order has it, and
// lists leave it out.
constexpr std::string_view kTakingMark = "取回#";

std::string taking_mark() {
  thread_local std::mt19937_64 random{std::random_device{}()};
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(random()));
  return std::string(kTakingMark) + digits;
}

// Once the taking is known, its mark says nothing more; one left behind (the
// connection gone again) is harmless, as no list shows it.
void drop_taking_mark(const DbHandle& db, const std::string& mark) {
  db_execute(db, "delete from guadan where danhao11=" + sql_text(mark));
}

std::string held_rows_count(const std::string& number, const std::string& time) {
  return "select count(*) from guadan where danhao11=" + sql_text(number) +
         " and gdsj11=" + sql_text(time);
}

// The count of rows of a held order on `db`; nothing when it cannot be asked.
std::optional<std::string> count_held_rows(const DbHandle& db, const std::string& number,
                                           const std::string& time) {
  std::string count;
  if (!db_read_field(db_query(db, held_rows_count(number, time)), 0, count)) return std::nullopt;
  return count;
}

}  // namespace

HoldOutcome write_held_order(const DbHandle& db, const std::vector<CartLine>& lines,
                             const std::string& number, const std::string& time,
                             const DbLink& earlier) {
  using Status = HoldOutcome::Status;
  HoldOutcome outcome;
  if (!db || lines.empty()) return outcome;
  // The earlier sending of this hold may still arrive while it is looked
  // for: its link must have ended first.
  if (earlier.named() && !db_wait_until_gone(db, earlier)) {
    outcome.status = Status::Unknown;
    outcome.sent_on = earlier;
    return outcome;
  }
  std::string columns;
  std::string values;
  for (const CartLine& line : lines) {
    SqlColumns row;
    for (int c = 0; c < kHeldLineColumns; ++c) row.push_back({kLineColumns[c], cart_cell(line, c)});
    row.push_back({"danhao11", number});
    row.push_back({"gdsj11", time});
    if (columns.empty()) columns = sql_column_list(row);
    values += (values.empty() ? "" : ",") + sql_values(row);
  }
  // One transaction: a failed line takes the others with it, and the cart,
  // still on screen, remains the only copy of the sale.
  bool already_stored = false;
  const DbCommit result = db_run_transaction(db, [&](const DbHandle& tx) {
    const auto count = count_held_rows(tx, number, time);
    if (!count) return false;
    already_stored = *count != "0";
    return !already_stored && db_write(tx, "insert into guadan " + columns + " values " + values).ok;
  });
  if (already_stored) {
    outcome.status = Status::AlreadyStored;
  } else if (result == DbCommit::Committed) {
    outcome.status = Status::Stored;
  } else if (result == DbCommit::Unknown) {
    outcome.status = Status::Unknown;
    outcome.sent_on = db_lost_link(db);
    if (db_wait_until_gone(db, outcome.sent_on))
      if (const auto count = count_held_rows(db, number, time))
        outcome.status = *count == "0" ? Status::Failed : Status::Stored;
  }
  return outcome;
}

std::optional<std::vector<HeldOrder>> read_held_orders(const DbHandle& db) {
  if (!db) return std::nullopt;
  DbRows rows = db_query(db, "SELECT * FROM guadan ORDER BY gdid11");
  if (!rows) return std::nullopt;
  std::vector<HeldOrder> orders;
  for (std::uint64_t i = 0, n = db_row_count(rows); i < n; ++i, db_next_row(rows)) {
    HeldRow row;
    std::string time;
    if (read_row(rows, row, time) && !row.number.starts_with(kTakingMark))
      orders.push_back({row.number, time});
  }
  return orders;
}

void drop_repeated_held_numbers(std::vector<HeldOrder>& orders) {
  std::set<std::string> seen;
  std::erase_if(orders, [&](const HeldOrder& order) { return !seen.insert(order.number).second; });
}

std::optional<std::vector<HeldRow>> read_held_rows(const DbHandle& db, const std::string& number) {
  if (!db) return std::nullopt;
  DbRows rows = db_query(db, "select * from guadan where danhao11 like " + sql_like_equal(number) +
                                 " order by gdid11");
  if (!rows) return std::nullopt;
  std::vector<HeldRow> found;
  for (std::uint64_t i = 0, n = db_row_count(rows); i < n; ++i, db_next_row(rows)) {
    HeldRow row;
    std::string time;
    if (read_row(rows, row, time)) found.push_back(std::move(row));
  }
  return found;
}

TakenRows take_held_rows(const DbHandle& db, const std::vector<HeldRow>& rows) {
  using Status = TakenRows::Status;
  TakenRows taken;
  if (rows.empty()) {
    taken.status = Status::Taken;
    return taken;
  }
  if (!db) return taken;
  std::string ids;
  for (const HeldRow& row : rows) ids += (ids.empty() ? "" : ",") + std::to_string(row.id);
  taken.mark = taking_mark();
  bool none_left = false;
  // The rows are locked and those still there deleted together, with the
  // mark of this taking: the delete decides who owns the lines, and the
  // mark tells, after a lost answer, whether the delete was committed.
  const DbCommit result = db_run_two_trip_transaction(
      db, {"select gdid11 from guadan where gdid11 in (" + ids + ") for update"},
      [&](std::vector<DbBatchResult>& read) -> std::optional<std::vector<std::string>> {
        taken.locked.clear();
        std::set<long long> there;
        const DbRows& found = read.front().rows;
        for (std::uint64_t i = 0, n = db_row_count(found); i < n; ++i, db_next_row(found)) {
          long long id = 0;
          if (db_read_field(found, "gdid11", id)) there.insert(id);
        }
        for (const HeldRow& row : rows)
          if (there.contains(row.id)) taken.locked.push_back(row);
        none_left = taken.locked.empty();
        if (none_left) return std::nullopt;
        std::string locked;
        for (const HeldRow& row : taken.locked)
          locked += (locked.empty() ? "" : ",") + std::to_string(row.id);
        return std::vector<std::string>{
            "delete from guadan where gdid11 in (" + locked + ")",
            "insert into guadan set danhao11=" + sql_text(taken.mark)};
      });
  switch (result) {
    case DbCommit::Committed:
      taken.status = Status::Taken;
      taken.rows = taken.locked;
      drop_taking_mark(db, taken.mark);
      return taken;
    case DbCommit::Failed:
      // All taken at other tills meanwhile: nothing to take, nothing failed.
      if (none_left && db_last_error(db) == 0) taken.status = Status::Taken;
      return taken;
    case DbCommit::Unknown:
      break;
  }
  taken.status = Status::Unknown;
  taken.answer_lost = true;
  taken.sent_on = db_lost_link(db);
  return settle_taken_rows(db, taken);
}

TakenRows settle_taken_rows(const DbHandle& db, const TakenRows& unknown) {
  using Status = TakenRows::Status;
  TakenRows settled = unknown;
  settled.answer_lost = true;
  if (!db || !db_wait_until_gone(db, unknown.sent_on)) return settled;
  std::string count;
  if (!db_read_field(db_query(db, "select count(*) from guadan where danhao11=" +
                                      sql_text(unknown.mark)),
                     0, count))
    return settled;
  if (count == "0") {
    // Not committed: the rows are still held, unless another till has taken
    // them since.
    settled.status = Status::Failed;
    return settled;
  }
  settled.status = Status::Taken;
  settled.rows = unknown.locked;
  drop_taking_mark(db, unknown.mark);
  return settled;
}

CartLine restored_line(const HeldRow& row, bool member_loaded, const Figure& member_factor) {
  CartLine line = row.line;
  // The held factor is not taken back: the order is priced for the member
  // of the sale it joins. A gift is the exception, or it would be charged.
  if (is_gift_line(line))
    line.factor = "0";
  else
    line.factor = member_loaded ? member_factor : Figure("1");
  line.points = Figure();
  line.category.clear();
  return line;
}

}  // namespace kasvel
