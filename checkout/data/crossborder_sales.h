#pragma once
// The one sales row (xsdh) of a paid cross-border order: the order number,
// the amount as the till shows it ("128.5 元"), the time, the cashier and
// the way of paying; every other column stays empty. The row is written in
// the same transaction that marks the web-shop order paid, on the web
// shop's connection: both databases live on one server, so the statements
// name the store database.

#include <string>
#include <string_view>

namespace kasvel {

struct CrossBorderSaleRow {
  std::string order_number;  // xsdh7, the web-shop order's order_sn
  std::string amount;        // ssk7, the amount followed by " 元"
  std::string sold_at;       // xssj7
  std::string cashier;       // syyxm7
  std::string payment_kind;  // fkfs7
};

std::string crossborder_sale_insert(std::string_view store_database, const CrossBorderSaleRow& row);

// Counts the stored rows of this order (its number and cashier): one there
// already means the payment was recorded.
std::string crossborder_sale_count(std::string_view store_database, const CrossBorderSaleRow& row);

}  // namespace kasvel
