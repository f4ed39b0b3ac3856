/*
 * Reads sales rows from xsdh for the member history windows. member_orders lists a card's orders
 * by their first line. order_lines reads every column of one order's lines through
 * sale_lines_where and the kSaleColumns table. The three *_text functions sum text fields into
 * display strings. Results are optional vectors: empty for an empty card or order, nullopt when
 * the query or a column lookup fails.
 */
#include "member_sales.h"

#include "numbers.h"
#include "sql_quote.h"

#include <array>
#include <unordered_set>

namespace kasvel {
namespace {

// Every column a sales row is read with, and where it goes.
struct SaleColumn {
  const char* name;
  // A pointer to the SaleLine member that this column's text is read into, so one loop fills all
  // eighteen fields.
  std::string SaleLine::*field;
};
constexpr std::array<SaleColumn, 18> kSaleColumns = {{
    {"xsdhid7", &SaleLine::id},
    {"xsdh7", &SaleLine::order},
    {"sptm7", &SaleLine::barcode},
    {"spmc7", &SaleLine::name},
    {"yj7", &SaleLine::list_price},
    {"zk7", &SaleLine::discount},
    {"sl7", &SaleLine::quantity},
    {"xj7", &SaleLine::price},
    {"xiaoji7", &SaleLine::subtotal},
    {"ssk7", &SaleLine::order_amount},
    {"hyxm7", &SaleLine::member_name},
    {"hydj7", &SaleLine::member_class},
    {"gsye7", &SaleLine::balance_before},
    {"gsjf7", &SaleLine::points_before},
    {"xssj7", &SaleLine::time},
    {"syyxm7", &SaleLine::cashier},
    {"hykh7", &SaleLine::card},
    {"fkfs7", &SaleLine::payment_kind},
}};

// The rows of the order, in id order.
SaleLines sale_lines_where(const DbHandle& db, const std::string& condition) {
  // `condition` goes into the statement as it stands; the caller quotes the value it holds, as
  // order_lines does with sql_like_equal.
  DbRows rows = db_query(db, "select * from xsdh where " + condition + " order by xsdhid7");
  if (!rows) return std::nullopt;
  std::array<int, kSaleColumns.size()> index{};
  // Column positions are looked up once by name. A missing column fails the whole read rather than
  // leaving that field blank on every line.
  for (std::size_t c = 0; c < kSaleColumns.size(); ++c) {
    index[c] = rows->column_index(kSaleColumns[c].name);
    if (index[c] < 0) return std::nullopt;
  }
  std::vector<SaleLine> out;
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    SaleLine line;
    for (std::size_t c = 0; c < kSaleColumns.size(); ++c)
      db_read_field(rows, index[c], line.*(kSaleColumns[c].field));
    out.push_back(std::move(line));
  }
  return out;
}

// When `any` is false, only the unit is returned, so a window without rows shows " 元" rather than
// a zero sum.
std::string sum_text(double sum, bool any, const char* unit) {
  return (any ? number_text(sum) : std::string()) + unit;
}

}  // namespace

OrderHeads member_orders(const DbHandle& db, std::string_view card) {
  // An empty card returns an empty list without a query, so sales without a card never appear
  // under a member.
  if (card.empty()) return std::vector<OrderHead>{};
  DbRows rows = db_query(db,
                         "select xsdh7,spmc7,ssk7,xssj7 from xsdh where hykh7 like " +
                             sql_like_equal(card) + " order by xsdhid7");
  if (!rows) return std::nullopt;
  std::vector<OrderHead> out;
  std::unordered_set<std::string> seen;
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    // The first line of each order stays; orders compare as stored (the
    // same text is the same bytes).
    OrderHead head;
    db_read_field(rows, 0, head.order);
    // Rows arrive in id order, so the row kept for each order is its lowest id. Later lines of the
    // same order are skipped before their other fields are read.
    if (!seen.insert(head.order).second) continue;
    db_read_field(rows, 1, head.name);
    db_read_field(rows, 2, head.amount);
    db_read_field(rows, 3, head.time);
    out.push_back(std::move(head));
  }
  return out;
}

SaleLines order_lines(const DbHandle& db, std::string_view order) {
  if (order.empty()) return std::vector<SaleLine>{};
  return sale_lines_where(db, "xsdh7 like " + sql_like_equal(order));
}

std::string purchases_total_text(const std::vector<OrderHead>& orders) {
  double sum = 0;
  // Worked case: amounts "128.5 元" and "20" count as 128.5 and 20, summing to 148.5.
  for (const OrderHead& o : orders) sum += text_to_number(o.amount);
  return sum_text(sum, !orders.empty(), " 元");
}

std::string order_amount_text(const std::vector<SaleLine>& lines) {
  double sum = 0;
  // Worked case: lines of 3.5 × 2 and 10 × 1 give 17, whatever the paid amount in ssk7 says.
  for (const SaleLine& l : lines) sum += text_to_number(l.price) * text_to_number(l.quantity);
  return sum_text(sum, !lines.empty(), " 元");
}

std::string order_item_count_text(const std::vector<SaleLine>& lines) {
  double sum = 0;
  for (const SaleLine& l : lines) sum += text_to_number(l.quantity);
  return sum_text(sum, !lines.empty(), " 件");
}

}  // namespace kasvel
