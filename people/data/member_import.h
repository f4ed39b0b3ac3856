#pragma once
// Members brought in from a workbook, stored as new members: every row of
// an import in one transaction, many rows to a statement, with the balance
// and points the sheet holds. Texts are stored as the cells read, spaces
// included; card numbers are not unique, so a card that exists already
// gives a further member.
//
// Rows that would do harm are left out and named: a balance or points that
// is no number (it would count as 0 on the card), and a character the
// database cannot hold (stored as "?" otherwise).

#include "database.h"
#include "members.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kasvel {

// A member row of the sheet and the row it came from, counted from 1 as the
// spreadsheet numbers its rows. The id is not used.
struct ImportedMember {
  int sheet_row = 0;
  Member member;
};

// A sheet row that was not imported, and why.
struct SkippedMemberRow {
  int sheet_row = 0;
  std::string reason;
  bool operator==(const SkippedMemberRow&) const = default;
};

// What the reading of a sheet gave: the members, and the rows it left out
// already (a row without a card number).
struct MemberSheetRows {
  std::vector<ImportedMember> members;
  std::vector<SkippedMemberRow> skipped;
};

enum class ImportResult {
  Stored,   // the rows not skipped are stored
  Failed,   // nothing was stored
  Unknown,  // the commit's answer was lost and could not be found out
};

struct MemberImportOutcome {
  ImportResult result = ImportResult::Failed;
  std::size_t stored = 0;
  std::vector<SkippedMemberRow> skipped;  // of the reading and of the import, by sheet row
  std::string error;                      // why nothing was stored
};

// Stores the members of the sheet that may be stored, all or none. When the
// answer to the commit is lost, the first member stored is looked for on a
// new connection before anything is reported.
MemberImportOutcome import_members(const DbHandle& db, const MemberSheetRows& sheet);

// What the user is told after an import: how many members were stored, and
// which rows were not, with the reason (the first few of them).
std::string member_import_report(const MemberImportOutcome& outcome);

}  // namespace kasvel
