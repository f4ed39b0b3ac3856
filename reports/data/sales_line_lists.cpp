#include "sales_line_lists.h"

#include "sales_reports.h"
#include "sql_quote.h"

#include <array>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kasvel {
namespace {

constexpr const char* kLineColumnNames[kSalesLineColumns] = {
    "xsdh7", "sptm7", "spmc7", "yj7",  "zk7",   "sl7",    "xj7",   "xiaoji7", "ssk7",
    "hyxm7", "hydj7", "gsye7", "gsjf7", "xssj7", "syyxm7", "hykh7", "fkfs7"};

// Barcodes asked for in one goods statement: few statements for a year of
// sales, none of them long.
constexpr std::size_t kBarcodesPerStatement = 500;

std::string select_lines(const std::string& condition) {
  std::string sql = "select ";
  for (std::size_t k = 0; k < kSalesLineColumns; ++k)
    sql += (k ? "," : "") + std::string(kLineColumnNames[k]);
  // In the order stored, so an order's lines stay together as sold.
  return sql + " from xsdh" + condition + " order by xsdhid7";
}

// Calls `take` with the cells of each row of the result whose every column
// could be read (`cells` holds kExportLineColumns texts; the first
// kSalesLineColumns are filled).
template <typename Take>
void for_each_line(const DbRows& rows, std::array<std::string, kExportLineColumns>& cells,
                   Take take) {
  if (!rows) return;
  std::array<int, kSalesLineColumns> at{};
  for (std::size_t k = 0; k < kSalesLineColumns; ++k)
    at[k] = rows->column_index(kLineColumnNames[k]);
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    bool read = true;
    for (std::size_t k = 0; k < kSalesLineColumns && read; ++k)
      read = db_read_field(rows, at[k], cells[k]);
    if (read) take();
  }
  rows->seek(0);
}

std::optional<TextTable> lines_where(const DbHandle& db, const std::string& condition) {
  TextTable table(kSalesLineColumns);
  std::array<std::string, kExportLineColumns> cells;
  DbRows rows = db_query(db, select_lines(condition));
  if (!rows) return std::nullopt;
  for_each_line(rows, cells, [&] {
    table.add_row(std::span<const std::string>(cells.data(), kSalesLineColumns));
  });
  return table;
}

struct GoodsOfBarcode {
  std::string category;
  std::string supplier;
};
// Keyed by the sold barcode exactly as the sales line holds it.
using GoodsByBarcode = std::unordered_map<std::string, GoodsOfBarcode>;

// The category and supplier of the first goods row by id that the database
// finds for each sold barcode. The database matches them, in the goods
// column's collation, and hands each goods row back beside the sold barcode
// it matched: that collation takes letters in any case, trailing blanks and
// even some other characters ('~' and 'Y') as equal, and no copy of it here
// could be trusted to find the same goods the statement found.
// Nothing when a statement failed: lines without their goods would go out
// as if they had none.
std::optional<GoodsByBarcode> goods_of_barcodes(const DbHandle& db,
                                                const std::vector<std::string>& barcodes) {
  GoodsByBarcode goods;
  for (std::size_t from = 0; from < barcodes.size(); from += kBarcodesPerStatement) {
    std::string sold;
    const std::size_t to = std::min(barcodes.size(), from + kBarcodesPerStatement);
    for (std::size_t k = from; k < to; ++k)
      sold += (k > from ? " union all select " : "select ") + sql_text(barcodes[k]) +
              (k > from ? "" : " as sold");
    DbRows rows = db_query(db, "select s.sold,g.fl2,g.ghs2 from (" + sold +
                                   ") as s join spzj as g on g.tm2=s.sold order by g.spzjid2");
    if (!rows) return std::nullopt;
    std::string barcode;
    GoodsOfBarcode of;
    for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows))
      if (db_read_field(rows, 0, barcode) && db_read_field(rows, 1, of.category) &&
          db_read_field(rows, 2, of.supplier))
        goods.try_emplace(barcode, of);  // the lowest id came first
  }
  return goods;
}

}  // namespace

std::optional<TextTable> sales_lines_of_barcode(const DbHandle& db, std::string_view barcode) {
  return lines_where(db, " where sptm7 like " + sql_like_equal(barcode));
}

std::optional<TextTable> sales_lines_of_order(const DbHandle& db, std::string_view order) {
  return lines_where(db, " where xsdh7 like " + sql_like_equal(order));
}

SalesExportLines sales_export_lines(const DbHandle& sales_db, const DbHandle& goods_db,
                                    std::string_view start, std::string_view end,
                                    std::atomic<std::size_t>* lines_made) {
  TextTable table(kExportLineColumns);
  DbRows rows = db_query(sales_db, select_lines(sale_days_condition(start, end)));
  if (!rows) return {};

  // The barcodes sold, each text once, then their goods in a few statements.
  std::vector<std::string> barcodes;
  {
    std::unordered_set<std::string> seen;
    std::string barcode;
    const int at = rows->column_index("sptm7");
    for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows))
      if (db_read_field(rows, at, barcode) && seen.insert(barcode).second)
        barcodes.push_back(barcode);
    rows->seek(0);
  }
  const std::optional<GoodsByBarcode> found_goods = goods_of_barcodes(goods_db, barcodes);
  if (!found_goods) return {.lines = std::nullopt, .goods_failed = true};
  const GoodsByBarcode& goods = *found_goods;

  std::array<std::string, kExportLineColumns> cells;
  std::size_t made = 0;
  for_each_line(rows, cells, [&] {
    // A barcode without goods gets empty cells, not the previous line's.
    const auto found = goods.find(cells[kLineBarcode]);
    cells[kLineCategory] = found == goods.end() ? std::string() : found->second.category;
    cells[kLineSupplier] = found == goods.end() ? std::string() : found->second.supplier;
    table.add_row(cells);
    if (lines_made) lines_made->store(++made, std::memory_order_relaxed);
  });
  return {.lines = std::move(table)};
}

}  // namespace kasvel
