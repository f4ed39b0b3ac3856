#include "goods_sheet.h"

#include "gbk.h"

namespace kasvel {
namespace {

// Rows named one by one in the report; beyond these the report gives the
// count, so the message stays readable after a bad sheet of thousands.
constexpr std::size_t kRowsNamed = 20;

bool blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

bool storable(const GoodsRow& row) {
  for (const GoodsColumn& c : kGoodsColumns)
    if (!utf8_to_gbk(row.*c.member)) return false;
  return true;
}

}  // namespace

const char* const kGoodsExportTitles[kGoodsSheetColumns] = {
    "条码[必填]",   "进货价[必填]", "品名[必填]",
    "销售价[必填]", "分类[必填]",   "进货量[必填]",
    "拼音码[不可一样]", "库存上限", "供货商",
    "库存下线",     "生产期",       "保质期",
    "商品状态/启用或禁用[必填]", "会员价[必填]", "备注",
    "计算积分/启用或禁用[必填]", "允许打折/启用或禁用[必填]",
};

const char* const kGoodsImportTitles[kGoodsSheetColumns] = {
    "条码[必填]",   "进货价[必填]", "品名[必填]",
    "销售价[必填]", "分类[必填]",   "进货量[必填]",
    "拼音码[必填/不可一样]", "库存上限[必填]", "供货商",
    "库存下线[必填]", "生产期",     "保质期",
    "商品状态/启用或禁用[必填]", "会员价[必填]", "备注",
    "计算积分/启用或禁用[必填]", "允许打折/启用或禁用[必填]",
};

const char* const kGoodsListTitles[kGoodsSheetColumns] = {
    "商品条码", "进货价", "品名",   "销售价",   "分类",     "进货量",
    "拼音码",   "库存上限", "供货商", "库存下线", "生产期",   "保质期",
    "商品状态", "会员价", "备注",   "计算积分", "允许打折",
};

std::vector<std::string> goods_cells(const GoodsRow& row) {
  std::vector<std::string> cells;
  cells.reserve(kGoodsSheetColumns);
  for (const GoodsColumn& c : kGoodsColumns) cells.push_back(row.*c.member);
  return cells;
}

GoodsRow goods_from_cells(const std::vector<std::string>& cells) {
  GoodsRow row;
  for (std::size_t k = 0; k < std::size(kGoodsColumns) && k < cells.size(); ++k)
    row.*kGoodsColumns[k].member = cells[k];
  return row;
}

std::vector<SheetGoods> goods_from_sheet(const Sheet& sheet) {
  std::vector<SheetGoods> out;
  // Row index 1 is the sheet's row 2; the rows past the last cell read as
  // blank, so the loop always ends at the first blank row.
  for (int r = 1;; ++r) {
    std::vector<std::string> cells;
    cells.reserve(kGoodsSheetColumns);
    bool any = false;
    for (int k = 0; k < kGoodsSheetColumns; ++k) {
      cells.push_back(sheet.cell(r, k));
      any = any || !blank(cells.back());
    }
    if (!any) break;
    out.push_back({r + 1, goods_from_cells(cells)});
  }
  return out;
}

GoodsImportOutcome import_goods(const DbHandle& db, const std::vector<SheetGoods>& rows) {
  GoodsImportOutcome outcome;
  std::vector<const SheetGoods*> to_store;
  for (const SheetGoods& row : rows) {
    if (storable(row.goods)) to_store.push_back(&row);
    else outcome.unstorable_rows.push_back(row.sheet_row);
  }
  if (to_store.empty()) {
    outcome.ok = true;
    return outcome;
  }
  DbTransaction transaction(db);
  if (!transaction.ok()) {
    outcome.error = "数据库未连接";
    return outcome;
  }
  for (const SheetGoods* row : to_store) {
    if (!insert_goods(transaction.db(), row->goods).ok) {
      // The transaction rolls back: a half-stored sheet, imported again after
      // the fault is mended, would give its first rows twice.
      outcome.error = "第 " + std::to_string(row->sheet_row) + " 行无法保存";
      return outcome;
    }
  }
  if (!transaction.commit()) {
    outcome.unknown = true;
    return outcome;
  }
  outcome.ok = true;
  outcome.stored = static_cast<int>(to_store.size());
  return outcome;
}

std::string import_report_text(const GoodsImportOutcome& outcome) {
  if (outcome.unknown)
    return "数据库没有确认导入结果，这些商品可能已经导入。请先在商品管理中查看，"
           "再决定是否重新导入！";
  if (!outcome.ok) return "导入失败，没有导入任何商品：" + outcome.error + "！";
  std::string text = "成功导入 " + std::to_string(outcome.stored) + " 条商品数据！";
  if (!outcome.unstorable_rows.empty()) {
    text += "\n以下行含有无法保存的字符，没有导入：第 ";
    for (std::size_t i = 0; i < outcome.unstorable_rows.size() && i < kRowsNamed; ++i) {
      if (i > 0) text += "、";
      text += std::to_string(outcome.unstorable_rows[i]);
    }
    text += " 行";
    if (outcome.unstorable_rows.size() > kRowsNamed)
      text += "等，共 " + std::to_string(outcome.unstorable_rows.size()) + " 行";
  }
  return text;
}

}  // namespace kasvel
