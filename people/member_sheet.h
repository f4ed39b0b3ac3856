#pragma once
// The member sheet of an import: row 1 holds titles and is not read; each
// following row is one member in the columns A to H (card, name, class,
// phone, balance, points, ID-card number, address); columns further right
// are ignored.

#include "member_import.h"
#include "workbook.h"

namespace kasvel {

inline constexpr int kMemberSheetColumns = 8;

// The titles of the import preview, in sheet order.
extern const char* const kMemberSheetTitles[kMemberSheetColumns];

// The members of the sheet. Reading starts at row 2 and stops at the first
// row whose eight cells are blank (empty or spaces only), so a blank row 2
// gives no members and members below a blank row are not read. A row whose
// card is blank while a later cell is not is left out and named: it belongs
// to no card, and writing it into the member above would change that
// member. Values are kept exactly as the cells read, spaces included.
MemberSheetRows read_member_sheet(const Sheet& sheet);

// The eight values of a member in sheet order.
std::vector<std::string> member_sheet_cells(const Member& member);

}  // namespace kasvel
