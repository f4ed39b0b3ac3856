/*
 * Reads import rows into Member records and writes a member back as cells, both through one table
 * of member pointers, so reading and writing always use the same column order. read_member_sheet
 * sorts each non-blank row into kept members or skipped rows, each tagged with its one-based sheet
 * row number.
 */
#include "member_sheet.h"

#include <array>

namespace kasvel {
namespace {

constexpr std::array<std::string Member::*, kMemberSheetColumns> kSheetFields = {
    &Member::card,    &Member::name,   &Member::member_class, &Member::phone,
    &Member::balance, &Member::points, &Member::id_number,    &Member::address};

// Only the space character counts as blank here, so a cell that holds a tab or another whitespace
// character is not blank.
bool blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

}  // namespace

const char* const kMemberSheetTitles[kMemberSheetColumns] = {
    "卡号", "姓名", "会员分类", "会员电话", "余额", "积分", "身份证", "联系地址"};

MemberSheetRows read_member_sheet(const Sheet& sheet) {
  MemberSheetRows out;
  // Row index 1 is the sheet's row 2; rows past the last cell read as blank,
  // so the loop always ends.
  for (int r = 1;; ++r) {
    Member m;
    bool any = false;
    for (int k = 0; k < kMemberSheetColumns; ++k) {
      m.*kSheetFields[static_cast<std::size_t>(k)] = sheet.cell(r, k);
      any = any || !blank(m.*kSheetFields[static_cast<std::size_t>(k)]);
    }
    if (!any) break;
    if (blank(m.card))
      out.skipped.push_back({r + 1, "卡号为空"});
    else
      out.members.push_back({r + 1, std::move(m)});
  }
  return out;
}

std::vector<std::string> member_sheet_cells(const Member& member) {
  std::vector<std::string> cells;
  cells.reserve(kMemberSheetColumns);
  for (std::string Member::*field : kSheetFields) cells.push_back(member.*field);
  return cells;
}

}  // namespace kasvel
