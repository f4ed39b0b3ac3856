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

// The seventeen values of a goods row in sheet order, and back.
std::vector<std::string> goods_cells(const GoodsRow& row);
GoodsRow goods_from_cells(const std::vector<std::string>& cells);

// One goods row of an import sheet and the sheet row it came from (counted
// from 1, as the spreadsheet numbers its rows).
struct SheetGoods {
  int sheet_row = 0;
  GoodsRow goods;
};

// The goods of an import sheet. Reading starts at row 2 and stops at the
// first row whose seventeen cells are all blank (empty or spaces only), so a
// blank row 2 gives no goods at all. Values are kept exactly as the cells
// read, spaces included. A row whose barcode is blank while a later cell is
// not is kept with an empty barcode: the user sees it in the preview rather
// than losing it unseen.
std::vector<SheetGoods> goods_from_sheet(const Sheet& sheet);

struct GoodsImportOutcome {
  bool ok = false;                  // the storable rows are stored
  bool unknown = false;             // the commit's answer was lost: stored or not is not known
  int stored = 0;
  std::vector<int> unstorable_rows;  // sheet rows holding characters GBK cannot hold
  std::string error;                 // why nothing was stored
};

// Stores the goods in one transaction: every row or none. A row with a
// character the database's GBK cannot hold (an emoji, say) is left out and
// named in the outcome, rather than stored with "?" in its place; the other
// rows are stored.
GoodsImportOutcome import_goods(const DbHandle& db, const std::vector<SheetGoods>& rows);

// What the user is told after an import.
std::string import_report_text(const GoodsImportOutcome& outcome);

}  // namespace kasvel
