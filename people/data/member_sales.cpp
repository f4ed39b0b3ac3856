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

// The rows of a query on xsdh, in id order. With `first_of_order` only the
// first row of each order number is read: a member of many years has
// thousands of lines, and only one per order is shown.
SaleLines sale_lines_where(const DbHandle& db, const std::string& condition,
                           bool first_of_order) {
  DbRows rows = db_query(db, "select * from xsdh where " + condition + " order by xsdhid7");
  if (!rows) return std::nullopt;
  std::array<int, kSaleColumns.size()> index{};
  for (std::size_t c = 0; c < kSaleColumns.size(); ++c) {
    index[c] = rows->column_index(kSaleColumns[c].name);
    if (index[c] < 0) return std::nullopt;
  }
  const int order_column = rows->column_index("xsdh7");
  std::vector<SaleLine> out;
  std::unordered_set<std::string> orders;
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    if (first_of_order) {
      // Compared as stored (GBK bytes): the same text is the same bytes.
      const auto& order = (*rows->current_row())[order_column];
      if (!orders.insert(order.value_or(std::string())).second) continue;
    }
    SaleLine line;
    for (std::size_t c = 0; c < kSaleColumns.size(); ++c)
      db_read_field(rows, index[c], line.*(kSaleColumns[c].field));
    out.push_back(std::move(line));
  }
  return out;
}

std::string sum_text(double sum, bool any, const char* unit) {
  return (any ? number_text(sum) : std::string()) + unit;
}

}  // namespace

SaleLines member_orders(const DbHandle& db, std::string_view card) {
  if (card.empty()) return std::vector<SaleLine>{};
  return sale_lines_where(db, "hykh7 like " + sql_like_equal(card), true);
}

SaleLines order_lines(const DbHandle& db, std::string_view order) {
  if (order.empty()) return std::vector<SaleLine>{};
  return sale_lines_where(db, "xsdh7 like " + sql_like_equal(order), false);
}

std::string purchases_total_text(const std::vector<SaleLine>& orders) {
  double sum = 0;
  for (const SaleLine& o : orders) sum += text_to_number(o.order_amount);
  return sum_text(sum, !orders.empty(), " 元");
}

std::string order_amount_text(const std::vector<SaleLine>& lines) {
  double sum = 0;
  for (const SaleLine& l : lines) sum += text_to_number(l.price) * text_to_number(l.quantity);
  return sum_text(sum, !lines.empty(), " 元");
}

std::string order_item_count_text(const std::vector<SaleLine>& lines) {
  double sum = 0;
  for (const SaleLine& l : lines) sum += text_to_number(l.quantity);
  return sum_text(sum, !lines.empty(), " 件");
}

}  // namespace kasvel
