#pragma once
// The stock movement table kccx: one record per stock move, only ever added
// to. No Qt.

#include "database.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kasvel {

struct StockRecord {
  std::string id;              // kccxid8, assigned by the database
  std::string barcode;         // sptm8
  std::string name;            // pm8
  std::string purchase_price;  // jhj8
  std::string sale_price;      // xsj8
  std::string quantity;        // jhkc8: as typed, "-" in front for stock out
  std::string status;          // spzt8
  std::string time;            // sj8
  std::string operator_name;   // syy8: account name of the operator
  std::string number;          // dh8: operation number
};

DbOutcome insert_stock_record(const DbHandle& db, const StockRecord& record);

// The records of one barcode or of one operation number, matched whole, in
// the order they were written; nothing when there is no connection or the
// query failed. A record is listed only when all its columns were read.
using StockRecords = std::optional<std::vector<StockRecord>>;
StockRecords stock_records_by_barcode(const DbHandle& db, std::string_view barcode);
StockRecords stock_records_by_number(const DbHandle& db, std::string_view number);

// Whether the record of this operation number, time and operator is stored
// (after a commit whose answer was lost); nothing when it cannot be read.
std::optional<bool> stock_record_stored(const DbHandle& db, const StockRecord& record);

}  // namespace kasvel
