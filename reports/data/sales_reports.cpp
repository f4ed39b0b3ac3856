#include "sales_reports.h"

#include "clock.h"
#include "numbers.h"
#include "sql_quote.h"

#include <functional>
#include <utility>
#include <vector>

namespace kasvel {
namespace {

// The columns each list reads; the row id comes first, so that a list read
// in pieces knows where the next piece starts.
constexpr const char* kSalesColumns[] = {"xsdhid7", "xsdh7", "ssk7", "xssj7", "fkfs7", "sfz_sfzh"};
constexpr std::size_t kSalesColumnsWithoutIdNumber = 5;
constexpr const char* kProfitColumnNames[] = {"xsdhid7", "sptm7", "spmc7",   "sl7",
                                              "spjj7",   "yj7",   "xiaoji7", "ssk7"};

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

template <std::size_t N>
std::string select_of(const char* const (&columns)[N], std::size_t count = N) {
  std::string sql = "select ";
  for (std::size_t k = 0; k < count; ++k) sql += (k ? "," : "") + std::string(columns[k]);
  return sql + kFromSales;
}

// The sale times of the days from `first` to `last`, both whole: a range on
// the sale time, which its index serves (a text match on the time would
// read every row of the table).
std::string days_condition(std::string_view first, std::string_view last) {
  return " where xssj7>=" + sql_text(first) + " and xssj7<date_add(" + sql_text(last) +
         ",interval 1 day)";
}

using Fields = std::vector<std::string>;

// Reads the `count` named columns of every row of a result as text into
// `fields` and hands them to `take`; a row of which a column cannot be read
// is left out. False when there is no result.
bool read_rows(const DbRows& rows, const char* const* names, std::size_t count,
               const std::function<void(const Fields&)>& take) {
  if (!rows) return false;
  std::vector<int> at;
  for (std::size_t k = 0; k < count; ++k) at.push_back(rows->column_index(names[k]));
  Fields fields(count);
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    bool whole = true;
    for (std::size_t k = 0; k < count && whole; ++k) whole = db_read_field(rows, at[k], fields[k]);
    if (whole) take(fields);
  }
  return true;
}

enum class Pieces { Done, Failed, Stopped };

// Reads the whole table in pieces of consecutive row ids; `select` names
// the row id as its first column.
Pieces read_in_pieces(const DbHandle& db, const std::string& select, const char* const* names,
                      std::size_t count, const std::atomic<bool>& stop,
                      const std::function<void(const Fields&)>& take) {
  long long last = 0;
  for (;;) {
    if (stop) return Pieces::Stopped;
    DbRows rows = db_query(db, select + " where xsdhid7>" + std::to_string(last) + kByRowId +
                                   " limit " + std::to_string(kPieceLines));
    if (!rows) return Pieces::Failed;
    const std::uint64_t read = db_row_count(rows);
    read_rows(rows, names, count, [&](const Fields& f) { take(f); });
    if (read < static_cast<std::uint64_t>(kPieceLines)) return Pieces::Done;
    rows->cursor = static_cast<std::size_t>(read - 1);
    if (!db_read_field(rows, names[0], last)) return Pieces::Failed;
  }
}

void add_sales_line(SalesListBuilder& builder, const Fields& f) {
  builder.add_line(f[1], f[2], f[3], f[4], f.size() > 5 ? f[5] : std::string());
}

SalesList sales_where(const DbHandle& db, const std::string& condition, bool with_id_number) {
  const std::size_t count =
      with_id_number ? std::size(kSalesColumns) : kSalesColumnsWithoutIdNumber;
  SalesListBuilder builder;
  DbRows rows = db_query(db, select_of(kSalesColumns, count) + condition + kByRowId);
  read_rows(rows, kSalesColumns, count, [&](const Fields& f) { add_sales_line(builder, f); });
  return builder.take();
}

class ProfitListBuilder {
 public:
  // `order_amount_taken`: the taken column shows the order amount instead
  // of the line subtotal; the profit is the line's either way.
  explicit ProfitListBuilder(bool order_amount_taken) : m_order_amount(order_amount_taken) {}

  void add_line(const Fields& f) {
    const std::string& barcode = f[1];
    const std::string& name = f[2];
    const std::string& quantity = f[3];
    const std::string& purchase = f[4];
    const std::string& price = f[5];
    const std::string& subtotal = f[6];
    const std::string& amount = f[7];
    const std::string profit = line_profit(name, subtotal, purchase, quantity);
    m_list.lines.add_row(
        {barcode, name, quantity, purchase, price, m_order_amount ? amount : subtotal, profit});
    m_list.purchase = add_to_running_sum(m_list.purchase, purchase);
    m_list.price = add_to_running_sum(m_list.price, price);
    m_list.profit = add_to_running_sum(m_list.profit, profit);
  }
  ProfitList take() { return std::move(m_list); }

 private:
  bool m_order_amount;
  ProfitList m_list;
};

ProfitList profit_where(const DbHandle& db, const std::string& condition) {
  ProfitListBuilder builder(false);
  DbRows rows = db_query(db, select_of(kProfitColumnNames) + condition + kByRowId);
  read_rows(rows, kProfitColumnNames, std::size(kProfitColumnNames),
            [&](const Fields& f) { builder.add_line(f); });
  return builder.take();
}

}  // namespace

std::string sales_day_text(int year, int month, int day) { return today_text({year, month, day}); }

std::string range_bound_text(int year, int month, int day) {
  return std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day);
}

PaymentKind payment_kind(std::string_view payment_text) {
  for (const Kind& k : kKinds)
    if (k.text == payment_text) return k.kind;
  return PaymentKind::Other;
}

void SalesListBuilder::add_line(std::string_view order, std::string_view amount,
                                std::string_view time, std::string_view payment,
                                std::string_view id_number) {
  if (!m_listed.emplace(order).second) return;
  m_list.orders.add_row({order, amount, time, payment, id_number});
  const double value = text_to_number(amount);
  m_list.totals[static_cast<std::size_t>(payment_kind(payment))] += value;
  m_list.amount += value;
}

SalesList sales_of_day(const DbHandle& db, std::string_view day, bool with_id_number) {
  return sales_where(db, days_condition(day, day), with_id_number);
}

SalesList sales_between(const DbHandle& db, std::string_view start, std::string_view end) {
  return sales_where(db, days_condition(start, end), false);
}

std::optional<SalesList> all_sales(const DbHandle& db, const std::atomic<bool>& stop) {
  const std::size_t count = kSalesColumnsWithoutIdNumber;
  SalesListBuilder builder;
  switch (read_in_pieces(db, select_of(kSalesColumns, count), kSalesColumns, count, stop,
                         [&](const Fields& f) { add_sales_line(builder, f); })) {
    case Pieces::Done:
      return builder.take();
    case Pieces::Failed:
      return SalesList{};
    case Pieces::Stopped:
      break;
  }
  return std::nullopt;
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

ProfitList profit_of_barcode(const DbHandle& db, std::string_view barcode) {
  return profit_where(db, " where sptm7 like " + sql_like_equal(barcode));
}

ProfitList profit_of_order(const DbHandle& db, std::string_view order) {
  return profit_where(db, " where xsdh7 like " + sql_like_equal(order));
}

ProfitList profit_between(const DbHandle& db, std::string_view start, std::string_view end) {
  return profit_where(db, days_condition(start, end));
}

std::optional<ProfitList> all_profit(const DbHandle& db, const std::atomic<bool>& stop) {
  ProfitListBuilder builder(true);
  switch (read_in_pieces(db, select_of(kProfitColumnNames), kProfitColumnNames,
                         std::size(kProfitColumnNames), stop,
                         [&](const Fields& f) { builder.add_line(f); })) {
    case Pieces::Done:
      return builder.take();
    case Pieces::Failed:
      return ProfitList{};
    case Pieces::Stopped:
      break;
  }
  return std::nullopt;
}

}  // namespace kasvel
