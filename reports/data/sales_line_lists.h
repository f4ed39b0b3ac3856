#pragma once
// Sales lines listed whole, every stored column as text: the lines of one
// barcode or of one order number (the order query), and the lines of a
// date range with the category and supplier of their goods (the sales
// export). Plain functions over connections; no Qt.

#include "database.h"
#include "text_table.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <string_view>

namespace kasvel {

// The columns of a sales-line list, in the order both windows show them:
// xsdh7, sptm7, spmc7, yj7, zk7, sl7, xj7, xiaoji7, ssk7, hyxm7, hydj7,
// gsye7, gsjf7, xssj7, syyxm7, hykh7, fkfs7; the export adds the goods'
// category fl2 and supplier ghs2.
enum SalesLineColumn : std::size_t {
  kLineOrder,
  kLineBarcode,
  kLineName,
  kLineListPrice,
  kLineFactor,
  kLineQuantity,
  kLinePrice,
  kLineSubtotal,
  kLineAmount,
  kLineMemberName,
  kLineMemberClass,
  kLineBalance,
  kLinePoints,
  kLineTime,
  kLineCashier,
  kLineCard,
  kLinePayment,
  kSalesLineColumns,
  kLineCategory = kSalesLineColumns,
  kLineSupplier,
  kExportLineColumns
};

// The lines whose barcode, or whose order number, is the text exactly: a
// "%" or "_" typed into the box is a character like any other, so a cashier
// cannot list every sale with it. An empty text finds the lines whose
// barcode (order number) is empty. In the order stored; nothing when there
// is no connection or the query failed, which is not the same as no lines.
std::optional<TextTable> sales_lines_of_barcode(const DbHandle& db, std::string_view barcode);
std::optional<TextTable> sales_lines_of_order(const DbHandle& db, std::string_view order);

// The lines sold from `start` at 00:00:00 to the end of the day `end`
// (bounds as range_bound_text writes them), each with the category and
// supplier of the goods of its barcode: the goods row with the lowest id
// where several share the barcode, empty cells where none has it (deleted
// goods, the no-code sale). The database matches the barcodes, as its
// collation compares them ("ab12CD " finds "AB12cd"). The lines are read on
// `sales_db`, the goods on `goods_db`, a few hundred barcodes to a
// statement, never one statement per line. No lines when a query failed
// (the sales, or the goods of any of the barcodes), and which connection
// it failed on, for its error. `lines_made`, when given, counts the lines
// made so far, for a caller on another thread to show how far a long read
// has got.
struct SalesExportLines {
  std::optional<TextTable> lines;
  bool goods_failed = false;  // the goods' read on `goods_db`, not the sales'
};
SalesExportLines sales_export_lines(const DbHandle& sales_db, const DbHandle& goods_db,
                                    std::string_view start, std::string_view end,
                                    std::atomic<std::size_t>* lines_made = nullptr);

}  // namespace kasvel
