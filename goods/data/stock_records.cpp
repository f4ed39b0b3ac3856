/*
 * Reads and writes the stock movement table kccx. The single column table kRecordColumns drives
 * both the insert and the reading of rows, so the two always cover the same nine columns. Look-ups
 * by barcode or operation number share records_where, which matches whole texts and orders by
 * kccxid8. stock_record_stored counts the records of one operation exactly, so a caller can check
 * a write whose commit answer was lost.
 */
#include "stock_records.h"

#include "sql_quote.h"

namespace kasvel {
namespace {

constexpr const char* kSelectRecords = "select * from kccx where ";
constexpr const char* kRecordOrder = " order by kccxid8";

struct RecordColumn {
  const char* column;
  std::string StockRecord::*member;
};

// The insert writes them in this order; the id is the database's.
constexpr RecordColumn kRecordColumns[] = {
    {"sptm8", &StockRecord::barcode},       {"pm8", &StockRecord::name},
    {"jhj8", &StockRecord::purchase_price}, {"xsj8", &StockRecord::sale_price},
    {"jhkc8", &StockRecord::quantity},      {"spzt8", &StockRecord::status},
    {"sj8", &StockRecord::time},            {"syy8", &StockRecord::operator_name},
    {"dh8", &StockRecord::number},
};

// Reads the id first, then each column in table order; `&&` stops reading at the first failed
// column. Such a record is dropped, but the loop still advances to the next row.
StockRecords records_where(const DbHandle& db, const std::string& condition) {
  DbRows rows = db_query(db, kSelectRecords + condition + kRecordOrder);
  if (!rows) return std::nullopt;
  std::vector<StockRecord> out;
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    StockRecord record;
    bool whole = db_read_field(rows, "kccxid8", record.id);
    for (const RecordColumn& c : kRecordColumns)
      whole = whole && db_read_field(rows, c.column, record.*c.member);
    if (whole) out.push_back(std::move(record));
  }
  return out;
}

}  // namespace

DbOutcome insert_stock_record(const DbHandle& db, const StockRecord& record) {
  SqlColumns values;
  // The id column is absent from kRecordColumns, so the insert never sets kccxid8.
  for (const RecordColumn& c : kRecordColumns) values.push_back({c.column, record.*c.member});
  return db_run(db, "insert into kccx set " + sql_assignments(values));
}

StockRecords stock_records_by_barcode(const DbHandle& db, std::string_view barcode) {
  return records_where(db, "sptm8 like " + sql_like_equal(barcode));
}

StockRecords stock_records_by_number(const DbHandle& db, std::string_view number) {
  return records_where(db, "dh8 like " + sql_like_equal(number));
}

// Matches number, time and operator with "=" rather than like. A count of "0" gives false, and any
// other count text gives true. The result is nullopt when the query fails or its first field
// cannot be read.
std::optional<bool> stock_record_stored(const DbHandle& db, const StockRecord& record) {
  DbRows found = db_query(db, "select count(*) from kccx where dh8=" + sql_text(record.number) +
                                  " and sj8=" + sql_text(record.time) +
                                  " and syy8=" + sql_text(record.operator_name));
  std::string count;
  if (!found || !db_read_field(found, 0, count)) return std::nullopt;
  return count != "0";
}

}  // namespace kasvel
