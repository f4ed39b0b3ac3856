/*
 * Checks each sheet member before storing it. A balance or points that is not a number, or a value
 * utf8_to_gbk cannot convert, moves the row to the skipped list with a reason. The rest go into
 * xzhy in one transaction through insert_in_batches. The outcome merges the reading's skipped rows
 * with these, in sheet-row order. When the commit's answer is lost, the first inserted row is read
 * back by its id to tell Stored from Failed. member_import_report turns the outcome into the text
 * shown to the user.
 */
#include "member_import.h"

#include "batch_insert.h"
#include "gbk.h"
#include "numbers.h"
#include "sql_quote.h"

#include <algorithm>

namespace kasvel {
namespace {

// The rows named in a report; the rest are counted.
constexpr std::size_t kRowsNamed = 10;
// How much of a refused text a report shows.
constexpr std::size_t kTextShown = 20;

// One column list serves both the insert head and each row's values, so names and values always
// line up; the row id is left out.
SqlColumns member_columns(const Member& m) {
  return {{"hykh6", m.card},  {"hyxm6", m.name},    {"hyfl6", m.member_class},
          {"hydh6", m.phone}, {"ye6", m.balance},   {"jf6", m.points},
          {"hysr6", m.id_number}, {"lxdz6", m.address}};
}

std::string shown(const std::string& text) {
  // Cut between characters: a UTF-8 continuation byte never starts a cut.
  if (text.size() <= kTextShown) return text;
  // Worked case: in a text of three-byte characters, a lead byte sits at 18 and continuation bytes
  // at 19 and 20. The cut steps back from 20 to 18, so six characters are shown, then "…".
  std::size_t end = kTextShown;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end) + "…";
}

// Returns the first reason found, or "" when the member may be stored. An empty balance or points
// is not refused; only a non-empty one that text_is_number rejects is.
std::string refusal(const Member& m) {
  if (!m.balance.empty() && !text_is_number(m.balance)) return "余额不是数字：" + shown(m.balance);
  if (!m.points.empty() && !text_is_number(m.points)) return "积分不是数字：" + shown(m.points);
  // Every stored column is tried, so one character without a GBK form anywhere in the row refuses
  // the whole row.
  for (const auto& [column, value] : member_columns(m))
    if (!utf8_to_gbk(value)) return "含有无法保存的字符";
  return {};
}

// After a commit whose answer was lost: the first member stored, looked for
// by the id the database gave it, shows whether the rows are there.
ImportResult result_after_unknown_commit(const DbHandle& lost, std::uint64_t first_id,
                                         const Member& first) {
  // Without an id for the first row, or before db_lost_write_settled confirms the lost write has
  // ended, a read could miss rows still being written, so nothing is concluded.
  if (first_id == 0 || !db_lost_write_settled(lost)) return ImportResult::Unknown;
  const DbHandle& db = lost;
  DbRows rows = db_query(db, "select hykh6, hyxm6 from xzhy where xzhyid6=" + std::to_string(first_id));
  if (!rows) return ImportResult::Unknown;
  // No row with that id means the transaction did not commit, so nothing from it is stored.
  if (db_row_count(rows) == 0) return ImportResult::Failed;
  // A row with that id but another card or name is some other member, so the answer stays Unknown.
  return db_field(rows, "hykh6") == first.card && db_field(rows, "hyxm6") == first.name
             ? ImportResult::Stored
             : ImportResult::Unknown;
}

}  // namespace

MemberImportOutcome import_members(const DbHandle& db, const MemberSheetRows& sheet) {
  MemberImportOutcome out;
  out.skipped = sheet.skipped;
  std::vector<const Member*> to_store;
  for (const ImportedMember& row : sheet.members) {
    std::string reason = refusal(row.member);
    if (reason.empty()) to_store.push_back(&row.member);
    else out.skipped.push_back({row.sheet_row, std::move(reason)});
  }
  // The sheet's own skipped rows come first and the refused ones are appended after them. A stable
  // sort by sheet row interleaves them in the order the spreadsheet shows.
  std::stable_sort(out.skipped.begin(), out.skipped.end(),
                   [](const auto& a, const auto& b) { return a.sheet_row < b.sheet_row; });
  // With nothing left to store, the import succeeds with zero members, and the report lists only
  // the skipped rows.
  if (to_store.empty()) {
    out.result = ImportResult::Stored;
    return out;
  }
  // The column names come from the first member; every member gives the same eight columns in the
  // same order.
  const std::string head = "insert into xzhy " + sql_column_list(member_columns(*to_store.front()));
  BatchInsertOutcome inserted;
  // The lambda's return decides the commit: a failed batch makes the transaction roll back.
  // `inserted` keeps the first id, the refused row and the error for the steps below.
  const DbCommit committed = db_run_transaction(db, [&](const DbHandle& tx) {
    inserted = insert_in_batches(tx, head, to_store.size(), [&](std::size_t i) {
      return sql_values(member_columns(*to_store[i]));
    });
    return inserted.ok;
  });
  switch (committed) {
    case DbCommit::Committed: out.result = ImportResult::Stored; break;
    case DbCommit::Failed: out.result = ImportResult::Failed; break;
    case DbCommit::Unknown:
      out.result = result_after_unknown_commit(db, inserted.first_id, *to_store.front());
      break;
  }
  if (out.result == ImportResult::Stored) {
    out.stored = to_store.size();
  } else if (out.result == ImportResult::Failed) {
    // All batches ran, yet the transaction failed, so the failure lay at the commit rather than in
    // a row.
    if (inserted.ok) {
      out.error = "数据库未能保存";
    } else if (inserted.refused_row != kNoRow) {
      // The row as the sheet numbers it.
      const Member* refused = to_store[inserted.refused_row];
      // to_store holds pointers into sheet.members, so comparing addresses finds the
      // ImportedMember and its sheet row. For example, batch index 3 can be sheet row 7 when
      // earlier rows were skipped.
      for (const ImportedMember& row : sheet.members)
        if (&row.member == refused)
          out.error = "第 " + std::to_string(row.sheet_row) + " 行无法保存（" +
                      db_failure_text(inserted.error) + "）";
    } else {
      out.error = db_failure_text(inserted.error);
    }
  }
  return out;
}

std::string member_import_report(const MemberImportOutcome& outcome) {
  if (outcome.result == ImportResult::Unknown)
    return "数据库没有确认导入结果，这些会员可能已经导入。请先在会员管理中查看，"
           "再决定是否重新导入！";
  if (outcome.result == ImportResult::Failed)
    return "导入失败，没有导入任何会员：" + outcome.error + "！";
  std::string text = "成功导入 " + std::to_string(outcome.stored) + " 个会员";
  if (outcome.skipped.empty()) return text + "！";
  text += "，跳过 " + std::to_string(outcome.skipped.size()) + " 行：";
  // At most kRowsNamed rows are named. With 13 skipped rows, the text lists the first 10 and ends
  // with "……等，共 13 行".
  for (std::size_t i = 0; i < outcome.skipped.size() && i < kRowsNamed; ++i)
    text += "\n第 " + std::to_string(outcome.skipped[i].sheet_row) + " 行：" +
            outcome.skipped[i].reason;
  if (outcome.skipped.size() > kRowsNamed)
    text += "\n……等，共 " + std::to_string(outcome.skipped.size()) + " 行";
  return text;
}

}  // namespace kasvel
