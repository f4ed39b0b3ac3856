#include "goods_sheet.h"

#include "gbk.h"
#include "numbers.h"

#include <algorithm>
#include <cctype>

namespace kasvel {
namespace {

// Rows and barcodes named one by one in the report; beyond these the report
// gives the count, so the message stays readable after a bad sheet of
// thousands.
constexpr std::size_t kNamedInReport = 20;
// A value quoted in a reason is cut after this many characters.
constexpr std::size_t kQuotedCharacters = 20;

// Goods stored by one statement, and the most text one statement carries:
// a handful of round trips for a sheet of thousands, each statement far
// below the server's packet limit.
constexpr std::size_t kRowsPerStatement = 1000;
constexpr std::size_t kBytesPerStatement = 1u << 20;
// Barcodes looked up by one statement.
constexpr std::size_t kBarcodesPerLookup = 1000;

// Goods rows a sheet may hold (the user is asked to split a larger one).
constexpr int kMaxGoodsRows = 200000;

bool blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

bool has_control_character(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

// The first characters of a value, for a message.
std::string shortened(std::string_view text) {
  std::size_t i = 0;
  std::size_t characters = 0;
  while (i < text.size() && characters < kQuotedCharacters) {
    ++characters;
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return i < text.size() ? std::string(text.substr(0, i)) + "…" : std::string(text);
}

// The columns a row is refused for, in sheet order, and whether each must
// hold a number.
struct CheckedColumn {
  int column;
  const char* name;
  bool price;
};
constexpr CheckedColumn kCheckedColumns[] = {
    {0, "条码", false}, {1, "进货价", true}, {2, "品名", false}, {3, "销售价", true}, {13, "会员价", true},
};

bool storable(const GoodsRow& row) {
  for (const GoodsColumn& c : kGoodsColumns)
    if (!utf8_to_gbk(row.*c.member)) return false;
  return true;
}

// How the database compares barcodes: letter case and trailing blanks do not
// count.
std::string barcode_key(std::string_view code) {
  std::string key(code.substr(0, code.find_last_not_of(' ') + 1));
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// The barcodes that repeat among the rows to store, and those that stored
// goods carry already; nothing when the look-up failed.
std::optional<std::vector<RepeatedBarcode>> repeated_barcodes(
    const DbHandle& db, const GoodsSheet& sheet, const std::vector<std::size_t>& rows) {
  std::vector<std::pair<std::string, int>> codes;
  codes.reserve(rows.size());
  for (std::size_t i : rows) codes.emplace_back(sheet.cell(i, 0), GoodsSheet::sheet_row(i));
  std::sort(codes.begin(), codes.end());
  std::vector<RepeatedBarcode> out;
  std::vector<std::string> distinct;
  for (std::size_t i = 0; i < codes.size();) {
    std::size_t j = i;
    RepeatedBarcode code{codes[i].first, {}, false};
    while (j < codes.size() && codes[j].first == codes[i].first) code.sheet_rows.push_back(codes[j++].second);
    if (code.sheet_rows.size() < 2) code.sheet_rows.clear();
    distinct.push_back(codes[i].first);
    out.push_back(std::move(code));
    i = j;
  }
  std::vector<std::string> stored;
  for (std::size_t i = 0; i < distinct.size(); i += kBarcodesPerLookup) {
    const std::vector<std::string> part(
        distinct.begin() + static_cast<std::ptrdiff_t>(i),
        distinct.begin() + static_cast<std::ptrdiff_t>(std::min(distinct.size(), i + kBarcodesPerLookup)));
    auto found = stored_barcodes(db, part);
    if (!found) return std::nullopt;
    for (std::string& code : *found) stored.push_back(barcode_key(code));
  }
  std::sort(stored.begin(), stored.end());
  std::erase_if(out, [&stored](RepeatedBarcode& code) {
    code.stored_already = std::binary_search(stored.begin(), stored.end(), barcode_key(code.barcode));
    return code.sheet_rows.empty() && !code.stored_already;
  });
  return out;
}

template <typename List, typename Line>
void append_list(std::string& text, const List& list, const Line& line, const char* unit) {
  for (std::size_t i = 0; i < list.size() && i < kNamedInReport; ++i) text += "\n" + line(list[i]);
  if (list.size() > kNamedInReport)
    text += "\n……等，共 " + std::to_string(list.size()) + " " + unit;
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

SheetLimits goods_sheet_limits() {
  SheetLimits limits;
  limits.columns = kGoodsSheetColumns;
  limits.rows = kMaxGoodsRows;
  return limits;
}

GoodsSheet::GoodsSheet(Sheet sheet) : m_sheet(std::move(sheet)) {
  // Row index 1 is the sheet's row 2; the rows past the last cell read as
  // blank, so the loop always ends at the first blank row.
  for (int r = 1;; ++r) {
    bool any = false;
    for (int k = 0; k < kGoodsSheetColumns && !any; ++k)
      any = m_sheet.is_error(r, k) || !blank(m_sheet.cell(r, k));
    if (!any) break;
    ++m_rows;
  }
}

std::string GoodsSheet::cell(std::size_t i, int column) const {
  return m_sheet.cell(sheet_row(i) - 1, column);
}

GoodsRow GoodsSheet::goods(std::size_t i) const {
  GoodsRow row;
  for (int k = 0; k < kGoodsSheetColumns; ++k) row.*kGoodsColumns[k].member = cell(i, k);
  return row;
}

std::string GoodsSheet::refusal(std::size_t i) const {
  const int r = sheet_row(i) - 1;
  for (const CheckedColumn& c : kCheckedColumns) {
    const std::string text = m_sheet.cell(r, c.column);
    if (m_sheet.is_error(r, c.column)) return std::string(c.name) + "是公式的错误值：" + shortened(text);
    if (has_control_character(text)) return std::string(c.name) + "含有控制字符";
    if (c.price && blank(text)) return std::string(c.name) + "为空";
    if (c.price && !text_is_number(text)) return std::string(c.name) + "不是数字：" + shortened(text);
    if (c.column == 0 && blank(text)) return "条码为空";
  }
  return {};
}

GoodsImportOutcome import_goods(const DbHandle& db, const GoodsSheet& sheet) {
  GoodsImportOutcome outcome;
  std::vector<std::size_t> to_store;
  for (std::size_t i = 0; i < sheet.size(); ++i) {
    std::string reason = sheet.refusal(i);
    if (reason.empty() && !storable(sheet.goods(i))) reason = "含有无法保存的字符";
    if (reason.empty()) to_store.push_back(i);
    else outcome.refused.push_back({GoodsSheet::sheet_row(i), std::move(reason)});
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
  // Looked up before the rows go in, which would otherwise find themselves.
  auto repeated = repeated_barcodes(transaction.db(), sheet, to_store);
  if (!repeated) {
    outcome.error = "无法查询已有的条码";
    return outcome;
  }
  outcome.repeated = std::move(*repeated);
  std::string values;
  std::size_t first = 0;  // of the rows in `values`, into to_store
  for (std::size_t k = 0; k <= to_store.size(); ++k) {
    if (k < to_store.size()) {
      const std::string row = goods_values(sheet.goods(to_store[k]));
      if (k == first || (k - first < kRowsPerStatement && values.size() + row.size() < kBytesPerStatement)) {
        values += (k == first ? "" : ",") + row;
        continue;
      }
      // The statement is full: it goes, and this row starts the next one.
      if (!insert_goods_values(transaction.db(), values).ok) break;
      values = row;
      first = k;
      continue;
    }
    if (!insert_goods_values(transaction.db(), values).ok) break;
    first = k;
  }
  if (first < to_store.size()) {
    // A statement of many rows failed (and stored none of them): its rows go
    // again one by one, to name the row the database refuses. Nothing is
    // stored then: a half-stored sheet, imported again after the fault is
    // mended, would give its first rows twice.
    for (std::size_t k = first; k < to_store.size(); ++k) {
      if (insert_goods_values(transaction.db(), goods_values(sheet.goods(to_store[k]))).ok) continue;
      const unsigned error = db_last_error(transaction.db());
      outcome.error = db_connection_broke(error)
                          ? db_failure_text(error)
                          : "第 " + std::to_string(GoodsSheet::sheet_row(to_store[k])) + " 行无法保存";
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
  if (!outcome.refused.empty()) {
    text += "\n以下 " + std::to_string(outcome.refused.size()) + " 行没有导入：";
    append_list(text, outcome.refused, [](const RefusedRow& row) {
      return "第 " + std::to_string(row.sheet_row) + " 行：" + row.reason;
    }, "行");
  }
  if (!outcome.repeated.empty()) {
    text += "\n以下条码重复，已照常导入：";
    append_list(text, outcome.repeated, [](const RepeatedBarcode& code) {
      std::string line = code.barcode + "：";
      if (!code.sheet_rows.empty()) {
        line += "表中第 ";
        for (std::size_t i = 0; i < code.sheet_rows.size() && i < kNamedInReport; ++i)
          line += (i ? "、" : "") + std::to_string(code.sheet_rows[i]);
        line += code.sheet_rows.size() > kNamedInReport ? " 等行" : " 行";
      }
      if (code.stored_already) line += std::string(code.sheet_rows.empty() ? "" : "，") + "已有商品使用此条码";
      return line;
    }, "个条码");
  }
  return text;
}

}  // namespace kasvel
