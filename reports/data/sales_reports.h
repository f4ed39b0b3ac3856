#pragma once
// What the sales reports read of the sales table xsdh, which they never
// write: the orders of a day, of a date range or of all time, one row per
// order with the totals per payment kind, and the sales lines with their
// profit. Plain functions over a connection; no Qt.
//
// Every list is read in the order the lines were stored (by row id), so the
// first line of each order, the one a sales list shows, is always the same.

#include "database.h"
#include "text_table.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace kasvel {

// --- bounds -----------------------------------------------------------------

// "2016-08-01": a day as the day reports search it, month and day two digits
// wide, as the date part of the stored sale times.
std::string sales_day_text(int year, int month, int day);
// "2016-8-1": a bound of a date range, without leading zeros.
std::string range_bound_text(int year, int month, int day);

// " where …": the sale times of the days from `first` to `last`, both whole
// (bounds as range_bound_text or sales_day_text write them). A range on the
// sale time, which its index serves: a text match on the time would read
// every row of the table.
std::string sale_days_condition(std::string_view first, std::string_view last);

// --- sales lists ------------------------------------------------------------

// The payment kinds a sales list totals apart. Every other text (no-code
// sales, the cross-border kinds, an empty text) is Other.
enum class PaymentKind { Cash, Alipay, UnionPay, MemberCard, WeChat, Other };
inline constexpr std::size_t kPaymentKindCount = 6;
PaymentKind payment_kind(std::string_view payment_text);

// The columns of a sales list: order number xsdh7, order amount ssk7 (as
// stored: a cross-border order's ends in " 元"), sale time xssj7, payment
// kind fkfs7, and the buyer's ID number sfz_sfzh where it is read.
enum SalesListColumn : std::size_t {
  kSalesOrderColumn,
  kSalesAmountColumn,
  kSalesTimeColumn,
  kSalesPaymentColumn,
  kSalesIdNumberColumn,
  kSalesListColumns
};

struct SalesList {
  TextTable orders{kSalesListColumns};
  std::array<double, kPaymentKindCount> totals{};
  double amount = 0;  // the amounts of every order, read as numbers

  double total(PaymentKind kind) const { return totals[static_cast<std::size_t>(kind)]; }
};

// Builds a sales list from sales lines in the order read: an order is
// listed by its first line only (its amount is repeated on every line, so
// each order counts once), and its amount, read as a number, counts towards
// the total of its payment kind. A return with a negative amount lowers it.
class SalesListBuilder {
 public:
  // True when `order` is listed already: its further lines add nothing.
  bool listed(std::string_view order) const;
  void add_line(std::string_view order, std::string_view amount, std::string_view time,
                std::string_view payment, std::string_view id_number = {});
  SalesList take() { return std::move(m_list); }

 private:
  // Looked up by string_view, without a string made for each line.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  SalesList m_list;
  std::unordered_set<std::string, Hash, std::equal_to<>> m_listed;
  std::string m_last;
};

// Every list below is nothing when there is no connection or a query
// failed: an empty list is a day (range, barcode) without sales, never a
// database that did not answer.

// The orders sold on `day` ("2016-08-11"); `with_id_number` reads the
// buyer's ID number too. A day is the range from its 00:00:00 up to the
// next day's, which the index on the sale time serves. `lines_read`, when
// given, counts the sales lines gone through as the list is made, for a
// caller on another thread to show how far the read has got.
std::optional<SalesList> sales_of_day(const DbHandle& db, std::string_view day,
                                      bool with_id_number = false,
                                      std::atomic<std::size_t>* lines_read = nullptr);

// The orders sold from `start` at 00:00:00 to the end of the day `end`, the
// whole end day included (bounds as range_bound_text writes them). A start
// after the end gives an empty list. `lines_read` as above.
std::optional<SalesList> sales_between(const DbHandle& db, std::string_view start,
                                       std::string_view end,
                                       std::atomic<std::size_t>* lines_read = nullptr);

// Every order ever sold. The table is read in pieces, so that other users
// of the connection get their turn in between and no piece holds more than
// a few thousand lines; the whole run is one consistent list all the same,
// since sales lines are only ever added. Nothing also when `stop` was set
// meanwhile (by a caller that wants no list then), and when a piece failed
// after others were read: a part of the table would pass for the whole.
std::optional<SalesList> all_sales(const DbHandle& db, const std::atomic<bool>& stop);

// --- profit -------------------------------------------------------------------

// The columns of the profit list: barcode sptm7, name spmc7, quantity sl7,
// purchase price spjj7, list unit price yj7, the amount taken (the line
// subtotal xiaoji7, or the order amount ssk7 in the list of all sales) and
// the line's profit.
enum ProfitColumn : std::size_t {
  kProfitBarcodeColumn,
  kProfitNameColumn,
  kProfitQuantityColumn,
  kProfitPurchaseColumn,
  kProfitPriceColumn,
  kProfitTakenColumn,
  kProfitColumn,
  kProfitColumns
};

// The profit of a sales line: "0" for a gift (a name beginning with
// "[赠品]"), else subtotal − purchase price × quantity, each read as a
// number (an empty purchase price counts 0: the whole subtotal).
std::string line_profit(std::string_view name, std::string_view subtotal,
                        std::string_view purchase_price, std::string_view quantity);

// A running sum as the profit boxes keep it: the cell read as a number is
// added and the sum written back as number text at every step.
double add_to_running_sum(double sum, std::string_view cell);

struct ProfitList {
  TextTable lines{kProfitColumns};
  // Purchase prices, list prices and profits added over all lines, as they
  // stand (unit prices, not multiplied by the quantity).
  double purchase = 0;
  double price = 0;
  double profit = 0;
};

// The lines of one barcode, or of one order number, matched whole (an
// empty text matches the lines whose barcode or order number is empty).
// Nothing, as every list here, when the read failed.
std::optional<ProfitList> profit_of_barcode(const DbHandle& db, std::string_view barcode);
std::optional<ProfitList> profit_of_order(const DbHandle& db, std::string_view order);
// The lines sold from `start` to the end of the day `end`.
std::optional<ProfitList> profit_between(const DbHandle& db, std::string_view start,
                                         std::string_view end);
// Every sales line, the order amount in the taken column; read in pieces as
// all_sales, and nothing as it is.
std::optional<ProfitList> all_profit(const DbHandle& db, const std::atomic<bool>& stop);

}  // namespace kasvel
