#include "sales_reports.h"

#include "clock.h"
#include "numbers.h"
#include "sql_quote.h"

#include <array>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace kasvel {
namespace {

// The columns each list reads, in the order its builder takes them. Lists
// read in pieces put the row id before them, to know where the next piece
// starts.
constexpr const char* kSalesColumns[] = {"xsdh7", "ssk7", "xssj7", "fkfs7", "sfz_sfzh"};
constexpr std::size_t kSalesColumnsWithoutIdNumber = 4;
constexpr const char* kProfitColumnNames[] = {"sptm7", "spmc7",   "sl7", "spjj7",
                                              "yj7",   "xiaoji7", "ssk7"};
using Columns = std::span<const char* const>;

constexpr const char* kRowId = "xsdhid7";
constexpr const char* kFromSales = " from xsdh";
constexpr const char* kByRowId = " order by xsdhid7";
// A piece of a whole-table list: small enough that a till waiting for the
// connection waits a moment only, large enough that the round trips do
// not count.
constexpr int kPieceLines = 20000;

constexpr const char* kGiftPrefix = "[赠品]";

struct Kind {
  std::string_view text;
  PaymentKind kind;
};
constexpr Kind kKinds[] = {
    {"现金付款", PaymentKind::Cash},       {"支付宝付款", PaymentKind::Alipay},
    {"银联卡付款", PaymentKind::UnionPay}, {"会员卡扣款付款", PaymentKind::MemberCard},
    {"微信付款", PaymentKind::WeChat},
};

std::string select_of(Columns columns, bool with_row_id) {
  std::string sql = "select ";
  if (with_row_id) sql += std::string(kRowId) + ",";
  for (std::size_t k = 0; k < columns.size(); ++k) sql += (k ? "," : "") + std::string(columns[k]);
  return sql + kFromSales;
}

// The fields of a result's rows, by the position of a column in `columns`,
// the columns looked up once. A field cannot be read when its column is
// missing.
class RowFields {
 public:
  RowFields(const DbRows& rows, Columns columns) : m_rows(rows) {
    for (const char* name : columns) m_at.push_back(rows->column_index(name));
  }
  bool read(std::size_t k, std::string& out) const { return db_read_field(m_rows, m_at[k], out); }
  bool read_all(std::span<std::string> out) const {
    for (std::size_t k = 0; k < out.size(); ++k)
      if (!read(k, out[k])) return false;
    return true;
  }

 private:
  const DbRows& m_rows;
  std::vector<int> m_at;
};

template <typename Take>
void for_each_row(const DbRows& rows, Take take) {
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) take();
}

// The rows of a result into a sales list. Only the first line of an order
// is listed, so the further lines are passed over on their order number
// alone. A line of which a column cannot be read is left out. Each line
// gone through is counted into `lines_read`, when given.
void take_sales(const DbRows& rows, std::size_t columns, SalesListBuilder& builder,
                std::atomic<std::size_t>* lines_read = nullptr) {
  const RowFields fields(rows, Columns(kSalesColumns).first(columns));
  std::array<std::string, std::size(kSalesColumns)> cells;
  std::size_t counted = 0;
  for_each_row(rows, [&] {
    if (lines_read) lines_read->store(++counted, std::memory_order_relaxed);
    if (!fields.read(kSalesOrderColumn, cells[0]) || builder.listed(cells[0])) return;
    if (fields.read_all(std::span(cells).first(columns)))
      builder.add_line(cells[0], cells[1], cells[2], cells[3], cells[4]);
  });
}

class ProfitListBuilder {
 public:
  // `order_amount_taken`: the taken column shows the order amount instead
  // of the line subtotal; the profit is the line's either way.
  explicit ProfitListBuilder(bool order_amount_taken) : m_order_amount(order_amount_taken) {}

  // A line's cells in the order of kProfitColumnNames.
  void add_line(const std::array<std::string, std::size(kProfitColumnNames)>& c) {
    const auto& [barcode, name, quantity, purchase, price, subtotal, amount] = c;
    const std::string profit = line_profit(name, subtotal, purchase, quantity);
    m_list.lines.add_row(
        {barcode, name, quantity, purchase, price, m_order_amount ? amount : subtotal, profit});
    m_list.purchase = add_to_running_sum(m_list.purchase, purchase);
    m_list.price = add_to_running_sum(m_list.price, price);
    m_list.profit = add_to_running_sum(m_list.profit, profit);
  }
  void add_rows(const DbRows& rows) {
    const RowFields fields(rows, kProfitColumnNames);
    std::array<std::string, std::size(kProfitColumnNames)> cells;
    for_each_row(rows, [&] {
      if (fields.read_all(cells)) add_line(cells);
    });
  }
  ProfitList take() { return std::move(m_list); }

 private:
  bool m_order_amount;
  ProfitList m_list;
};

// Reads the whole table in pieces of consecutive row ids, `select` naming
// the row id first; each piece's result goes to `take`. False when a piece
// failed or `stop` was set: the pieces taken are then not the whole table.
bool read_in_pieces(const DbHandle& db, const std::string& select, const std::atomic<bool>& stop,
                    const std::function<void(const DbRows&)>& take) {
  long long last = 0;
  for (;;) {
    if (stop) return false;
    DbRows rows = db_query(db, select + " where xsdhid7>" + std::to_string(last) + kByRowId +
                                   " limit " + std::to_string(kPieceLines));
    if (!rows) return false;
    take(rows);
    const std::uint64_t read = db_row_count(rows);
    if (read < static_cast<std::uint64_t>(kPieceLines)) return true;
    rows->seek(static_cast<std::size_t>(read - 1));
    if (!db_read_field(rows, kRowId, last)) return false;
  }
}

std::optional<SalesList> sales_where(const DbHandle& db, const std::string& condition,
                                     bool with_id_number, std::atomic<std::size_t>* lines_read) {
  const std::size_t columns =
      with_id_number ? std::size(kSalesColumns) : kSalesColumnsWithoutIdNumber;
  const DbRows rows =
      db_query(db, select_of(Columns(kSalesColumns).first(columns), false) + condition + kByRowId);
  if (!rows) return std::nullopt;
  SalesListBuilder builder;
  take_sales(rows, columns, builder, lines_read);
  return builder.take();
}

std::optional<ProfitList> profit_where(const DbHandle& db, const std::string& condition) {
  const DbRows rows = db_query(db, select_of(kProfitColumnNames, false) + condition + kByRowId);
  if (!rows) return std::nullopt;
  ProfitListBuilder builder(false);
  builder.add_rows(rows);
  return builder.take();
}

}  // namespace

std::string sale_days_condition(std::string_view first, std::string_view last) {
  return " where xssj7>=" + sql_text(first) + " and xssj7<date_add(" + sql_text(last) +
         ",interval 1 day)";
}

std::string sales_day_text(int year, int month, int day) { return today_text({year, month, day}); }

std::string range_bound_text(int year, int month, int day) {
  return std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day);
}

PaymentKind payment_kind(std::string_view payment_text) {
  for (const Kind& k : kKinds)
    if (k.text == payment_text) return k.kind;
  return PaymentKind::Other;
}

bool SalesListBuilder::listed(std::string_view order) const {
  // An order's lines mostly follow each other: the last order decides
  // without a look-up.
  return order == m_last || m_listed.contains(order);
}

void SalesListBuilder::add_line(std::string_view order, std::string_view amount,
                                std::string_view time, std::string_view payment,
                                std::string_view id_number) {
  if (listed(order)) return;
  m_listed.emplace(order);
  m_last = order;
  m_list.orders.add_row({order, amount, time, payment, id_number});
  const double value = text_to_number(amount);
  m_list.totals[static_cast<std::size_t>(payment_kind(payment))] += value;
  m_list.amount += value;
}

std::optional<SalesList> sales_of_day(const DbHandle& db, std::string_view day,
                                      bool with_id_number, std::atomic<std::size_t>* lines_read) {
  return sales_where(db, sale_days_condition(day, day), with_id_number, lines_read);
}

std::optional<SalesList> sales_between(const DbHandle& db, std::string_view start,
                                       std::string_view end,
                                       std::atomic<std::size_t>* lines_read) {
  return sales_where(db, sale_days_condition(start, end), false, lines_read);
}

std::optional<SalesList> all_sales(const DbHandle& db, const std::atomic<bool>& stop) {
  const std::size_t columns = kSalesColumnsWithoutIdNumber;
  SalesListBuilder builder;
  if (!read_in_pieces(db, select_of(Columns(kSalesColumns).first(columns), true), stop,
                      [&](const DbRows& rows) { take_sales(rows, columns, builder); }))
    return std::nullopt;
  return builder.take();
}

std::string line_profit(std::string_view name, std::string_view subtotal,
                        std::string_view purchase_price, std::string_view quantity) {
  if (name.starts_with(kGiftPrefix)) return "0";
  return number_text(text_to_number(subtotal) -
                     text_to_number(purchase_price) * text_to_number(quantity));
}

double add_to_running_sum(double sum, std::string_view cell) {
  return text_to_number(number_text(sum + text_to_number(cell)));
}

std::optional<ProfitList> profit_of_barcode(const DbHandle& db, std::string_view barcode) {
  return profit_where(db, " where sptm7 like " + sql_like_equal(barcode));
}

std::optional<ProfitList> profit_of_order(const DbHandle& db, std::string_view order) {
  return profit_where(db, " where xsdh7 like " + sql_like_equal(order));
}

std::optional<ProfitList> profit_between(const DbHandle& db, std::string_view start,
                                         std::string_view end) {
  return profit_where(db, sale_days_condition(start, end));
}

std::optional<ProfitList> all_profit(const DbHandle& db, const std::atomic<bool>& stop) {
  ProfitListBuilder builder(true);
  if (!read_in_pieces(db, select_of(kProfitColumnNames, true), stop,
                      [&](const DbRows& rows) { builder.add_rows(rows); }))
    return std::nullopt;
  return builder.take();
}

}  // namespace kasvel
