#pragma once
// Goods in workbooks: the sheet layout that the goods export writes and the
// goods import reads, so an exported file can be imported again. Row 1
// holds titles, goods start in row 2, one goods per row in the seventeen
// columns A to Q, in the order of kGoodsColumns (goods_tables.h); the row id
// is not in the sheet.

#include "database.h"
#include "goods_tables.h"
#include "workbook.h"

#include <string>
#include <vector>

namespace kasvel {

inline constexpr int kGoodsSheetColumns = 17;

// Row 1 of the goods export.
extern const char* const kGoodsExportTitles[kGoodsSheetColumns];
// The columns of the import preview list.
extern const char* const kGoodsImportTitles[kGoodsSheetColumns];
// The columns of the export window's list.
extern const char* const kGoodsListTitles[kGoodsSheetColumns];

// The seventeen values of a goods row in sheet order.
std::vector<std::string> goods_cells(const GoodsRow& row);

// The columns the goods import reads: A to Q; cells further right are not
// even kept while the sheet is read. A sheet of more goods than the limit
// is refused (the user is asked to split it).
SheetLimits goods_sheet_limits();

// The goods of an import sheet, taken from the sheet as they are asked for
// (a sheet of a hundred thousand goods is held once, as the workbook reader
// keeps it). Reading starts at row 2 and stops at the first row whose
// seventeen cells are all blank (empty or spaces only), so a blank row 2
// gives no goods at all. Values are kept exactly as the cells read, spaces
// included.
class GoodsSheet {
 public:
  GoodsSheet() = default;
  explicit GoodsSheet(Sheet sheet);

  std::size_t size() const { return m_rows; }
  bool empty() const { return m_rows == 0; }
  // The sheet row of goods `i`, counted from 1 as the spreadsheet numbers
  // its rows.
  static int sheet_row(std::size_t i) { return static_cast<int>(i) + 2; }
  std::string cell(std::size_t i, int column) const;
  GoodsRow goods(std::size_t i) const;
  // Why goods `i` cannot be imported ("条码为空", "销售价不是数字：abc"), ""
  // when it can. A row is refused when its barcode is blank, when a price
  // (purchase, sale, member) is not a number, and when the barcode, the
  // name or a price holds a formula's error value or a control character:
  // such goods would sell at ¥0 or under a code no scanner gives.
  std::string refusal(std::size_t i) const;

 private:
  Sheet m_sheet;
  std::size_t m_rows = 0;
};

// A row that was not imported, and why.
struct RefusedRow {
  int sheet_row = 0;
  std::string reason;
  bool operator==(const RefusedRow&) const = default;
};

// A barcode that repeats among the imported rows or that stored goods carry
// already. Goods may share a barcode, so such rows are imported all the
// same; the user is told, as the till will offer a choice for them.
struct RepeatedBarcode {
  std::string barcode;
  std::vector<int> sheet_rows;  // the rows carrying it, when more than one
  bool stored_already = false;
  bool operator==(const RepeatedBarcode&) const = default;
};

struct GoodsImportOutcome {
  bool ok = false;                  // the usable rows are stored
  bool unknown = false;             // the commit's answer was lost: stored or not is not known
  int stored = 0;
  std::vector<RefusedRow> refused;  // by sheet row
  std::vector<RepeatedBarcode> repeated;  // by barcode
  std::string error;                // why nothing was stored
};

// Stores the usable goods in one transaction: all of them or none, many
// rows to a statement. Refused rows (GoodsSheet::refusal, and rows holding a
// character the database's GBK cannot hold, rather than storing "?" in its
// place) are left out and named in the outcome.
GoodsImportOutcome import_goods(const DbHandle& db, const GoodsSheet& sheet);

// What the user is told after an import.
std::string import_report_text(const GoodsImportOutcome& outcome);

}  // namespace kasvel
