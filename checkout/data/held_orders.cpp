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
  for (int c = 0; c < kHeldLineColumns; ++c)
    if (!db_read_field(rows, kLineColumns[c], row.line[c])) return false;
  return db_read_field(rows, "danhao11", row.number) && db_read_field(rows, "gdsj11", time);
}

}  // namespace

bool write_held_order(const DbHandle& db, const std::vector<CartRow>& lines,
                      const std::string& number, const std::string& time) {
  // One transaction: a failed line takes the rows already written with it,
  // and the cart, still on screen, remains the only copy of the sale.
  DbTransaction transaction(db);
  if (!transaction.ok()) return false;
  for (const CartRow& line : lines) {
    SqlColumns values;
    for (int c = 0; c < kHeldLineColumns; ++c) values.push_back({kLineColumns[c], line[c]});
    values.push_back({"danhao11", number});
    values.push_back({"gdsj11", time});
    if (!db_write(transaction.db(), "insert into guadan set " + sql_assignments(values)).ok)
      return false;
  }
  return transaction.commit();
}

std::optional<std::vector<HeldOrder>> read_held_orders(const DbHandle& db) {
  if (!db) return std::nullopt;
  db_execute(db, "SET NAMES GBK");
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
  db_execute(db, "SET NAMES GBK");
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

CartRow restored_line(const HeldRow& row, bool member_loaded, const std::string& member_factor) {
  CartRow line = row.line;
  // The held factor is not taken back: the order is priced for the member
  // of the sale it joins. A gift is the exception, or it would be charged.
  if (is_gift_line(line))
    line[kFactorColumn] = "0";
  else
    line[kFactorColumn] = member_loaded ? member_factor : "1";
  line[kPointsColumn].clear();
  line[kCategoryColumn].clear();
  return line;
}

}  // namespace kasvel
