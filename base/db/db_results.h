#pragma once
// The rows a query answered, complete in memory once stored, read field by
// field at a cursor: a result of a hundred thousand rows is read where it
// lies, no copy of its rows made, and needs no connection once stored.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct st_mysql_res MYSQL_RES;

namespace kasvel {

class DbResult;
using DbRows = std::unique_ptr<DbResult>;

std::uint64_t db_row_count(const DbRows& rows);
// Reads the field at the cursor without moving it. A column name is compared
// byte for byte; NULL reads as "" (or 0). Returns false, leaving `out` as it
// was, for none, an unknown column, or a result without rows. Past the last
// row the last row is read.
bool db_read_field(const DbRows& rows, std::string_view column,
                   std::string& out);
bool db_read_field(const DbRows& rows, int column, std::string& out);
bool db_read_field(const DbRows& rows, std::string_view column,
                   long long& out);
// Moves the cursor one row on; true when it stood on a row.
bool db_next_row(const DbRows& rows);
void db_free_result(DbRows& rows);

// A field of the current row as text ("" for an unknown column or no row).
std::string db_field(const DbRows& rows, std::string_view column);

// A query's complete result, held as the client library stored it.
class DbResult {
 public:
  explicit DbResult(MYSQL_RES* result);
  ~DbResult();
  DbResult(const DbResult&) = delete;
  DbResult& operator=(const DbResult&) = delete;

  std::vector<std::string> columns;
  std::size_t row_count = 0;

  int column_index(std::string_view name) const;
  // The field `column` of the row at the cursor (the last row once past it):
  // false without rows or for a column the result does not have; `null` for
  // SQL NULL, else its GBK bytes in `text`.
  bool current_field(int column, bool& null, std::string_view& text) const;
  // Moves the cursor one row on; false when it stood past the last row.
  bool next();
  // Puts the cursor on row `row` (the first is 0); false past the last row.
  bool seek(std::size_t row);

 private:
  MYSQL_RES* m_result;
  char** m_row = nullptr;               // the row at the cursor (or the last one)
  unsigned long* m_lengths = nullptr;
  std::size_t m_cursor = 0;
};

}  // namespace kasvel
