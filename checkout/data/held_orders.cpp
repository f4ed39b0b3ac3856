#include "held_orders.h"

#include "line_edit.h"
#include "sql_quote.h"

#include <set>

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
                             const std::string& number, const std::string& time) {
  using Status = HoldOutcome::Status;
  HoldOutcome outcome;
  if (!db || lines.empty()) return outcome;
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
    if (const DbHandle fresh = db_reopen_after_unknown_commit(db))
      if (const auto count = count_held_rows(fresh, number, time))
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
    if (read_row(rows, row, time)) orders.push_back({row.number, time});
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
  TakenRows taken;
  for (const HeldRow& row : rows) {
    // The delete decides who owns the line: only the till whose delete
    // removed the row puts it into its cart.
    const DbOutcome outcome =
        db_run(db, "delete from guadan where gdid11=" + std::to_string(row.id));
    if (!outcome.ok)
      taken.failed = true;
    else if (outcome.affected == 1)
      taken.rows.push_back(row);
  }
  return taken;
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
