/*
 * Builds the SQL text that inserts and counts a cross-border order's row in the store database's
 * xsdh table. The database name and every value are quoted.
 */
#include "crossborder_sales.h"

#include "sql_quote.h"

namespace kasvel {
namespace {

std::string sales_table(std::string_view store_database) {
  return sql_name(store_database) + ".xsdh";
}

}  // namespace

std::string crossborder_sale_insert(std::string_view store_database, const CrossBorderSaleRow& row) {
  return "insert into " + sales_table(store_database) + " set " +
         sql_assignments({{"xsdh7", row.order_number},
                          {"ssk7", row.amount},
                          {"xssj7", row.sold_at},
                          {"syyxm7", row.cashier},
                          {"fkfs7", row.payment_kind}});
}

std::string crossborder_sale_count(std::string_view store_database, const CrossBorderSaleRow& row) {
  // Rows match only on both order number and cashier, so the same number stored under another
  // cashier is not counted.
  return "select count(*) from " + sales_table(store_database) +
         " where xsdh7=" + sql_text(row.order_number) + " and syyxm7=" + sql_text(row.cashier);
}

}  // namespace kasvel
