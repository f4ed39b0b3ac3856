#pragma once
// What a member bought: the sales rows (xsdh) of a card, one per order, and
// the lines of one order, with the sums the history windows show. Only
// read: sales rows are never changed. The reminder windows show an order's
// lines through the same look-up.

#include "database.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kasvel {

// One sales row.
struct SaleLine {
  std::string id;              // xsdhid7
  std::string order;           // xsdh7
  std::string barcode;         // sptm7
  std::string name;            // spmc7
  std::string list_price;      // yj7
  std::string discount;        // zk7
  std::string quantity;        // sl7
  std::string price;           // xj7, the current unit price
  std::string subtotal;        // xiaoji7
  std::string order_amount;    // ssk7, repeated on every line of the order
  std::string member_name;     // hyxm7
  std::string member_class;    // hydj7
  std::string balance_before;  // gsye7
  std::string points_before;   // gsjf7
  std::string time;            // xssj7
  std::string cashier;         // syyxm7
  std::string card;            // hykh7
  std::string payment_kind;    // fkfs7
};

// Rows in the order of their ids; nothing when the query failed, there is
// no connection, or the table lacks a column the windows read.
using SaleLines = std::optional<std::vector<SaleLine>>;

// An order as the purchase history lists it: what its first line holds.
struct OrderHead {
  std::string order;   // xsdh7
  std::string name;    // spmc7 of the first line
  std::string amount;  // ssk7
  std::string time;    // xssj7
};
using OrderHeads = std::optional<std::vector<OrderHead>>;

// The orders of the member with this card, each by its first line (the
// lowest id), in the order they were made. An empty card is nobody's: sales
// without a member card are never listed. A member of many years has
// thousands of lines: only the columns shown are read.
OrderHeads member_orders(const DbHandle& db, std::string_view card);

// The lines of the order with this number; none for an empty number.
SaleLines order_lines(const DbHandle& db, std::string_view order);

// "编辑框1" of the purchase history: the orders' amounts summed by their
// leading numbers (a cross-border row's "128.5 元" counts 128.5), followed
// by " 元"; only " 元" when there is no order.
std::string purchases_total_text(const std::vector<OrderHead>& orders);
// The detail's amount: the sum of unit price times quantity over the lines
// (it can differ from what was paid when the payment took a discount),
// followed by " 元"; and its item count, the sum of the quantities,
// followed by " 件". Without lines only the unit is shown.
std::string order_amount_text(const std::vector<SaleLine>& lines);
std::string order_item_count_text(const std::vector<SaleLine>& lines);

}  // namespace kasvel
