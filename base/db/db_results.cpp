// A stored result read at its cursor, its texts turned from GBK into UTF-8
// as they are read.

#include "db_results.h"

#include "db_layer.h"
#include "gbk.h"

#include <mysql.h>

namespace kasvel {

// A linear scan where the first match wins when two columns share a name; -1 for an unknown name,
// which current_field then rejects.
int DbResult::column_index(std::string_view name) const {
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i] == name) return static_cast<int>(i);
  return -1;
}

// Takes ownership of `result`, freed by the destructor. With rows, the cursor is put on row 0 at
// once; without rows, m_row stays null and every read fails.
DbResult::DbResult(MYSQL_RES* result) : m_result(result) {
  const unsigned fields = mysql_num_fields(result);
  const MYSQL_FIELD* info = mysql_fetch_fields(result);
  for (unsigned i = 0; i < fields; ++i) columns.emplace_back(info[i].name, info[i].name_length);
  row_count = mysql_num_rows(result);
  if (row_count > 0) {
    m_row = mysql_fetch_row(result);
    m_lengths = mysql_fetch_lengths(result);
  }
}

DbResult::~DbResult() { mysql_free_result(m_result); }

bool DbResult::current_field(int column, bool& null, std::string_view& text) const {
  if (!m_row || column < 0 || static_cast<std::size_t>(column) >= columns.size()) return false;
  const auto i = static_cast<std::size_t>(column);
  // The client library gives SQL NULL as a null pointer, unlike an empty text, which has a pointer
  // and length 0.
  null = m_row[i] == nullptr;
  text = null ? std::string_view() : std::string_view(m_row[i], m_lengths[i]);
  return true;
}

// With 3 rows, the moves from cursor 0 to 1 and from 1 to 2 fetch a row. The move from 2 to 3
// fetches nothing but still returns true. From 3 on it returns false.
bool DbResult::next() {
  if (m_cursor >= row_count) return false;
  ++m_cursor;
  // Past the last row the last row stays readable.
  if (m_cursor < row_count) {
    m_row = mysql_fetch_row(m_result);
    m_lengths = mysql_fetch_lengths(m_result);
  }
  return true;
}

bool DbResult::seek(std::size_t row) {
  if (row >= row_count) return false;
  // Works because the result is stored whole; the fetch after the seek also refreshes the lengths
  // for that row.
  mysql_data_seek(m_result, row);
  m_row = mysql_fetch_row(m_result);
  m_lengths = mysql_fetch_lengths(m_result);
  m_cursor = row;
  return true;
}

std::uint64_t db_row_count(const DbRows& rows) {
  return rows ? rows->row_count : 0;
}

namespace {

bool read_text(const DbRows& rows, int column, std::string& out) {
  bool null = false;
  std::string_view text;
  if (!rows || !rows->current_field(column, null, text)) return false;
  // Read by its length: a zero byte is part of the text, not its end.
  if (null) out.clear();
  else gbk_to_utf8(text, out);
  return true;
}

}  // namespace

bool db_read_field(const DbRows& rows, std::string_view column,
                   std::string& out) {
  return read_text(rows, rows ? rows->column_index(column) : -1, out);
}

bool db_read_field(const DbRows& rows, int column, std::string& out) {
  return read_text(rows, column, out);
}

bool db_read_field(const DbRows& rows, std::string_view column,
                   long long& out) {
  // The integer read skips the GBK conversion and takes only the text's leading integer.
  bool null = false;
  std::string_view text;
  if (!rows || !rows->current_field(rows->column_index(column), null, text)) return false;
  out = null ? 0 : db_layer::leading_integer(text);
  return true;
}

std::string db_field(const DbRows& rows, std::string_view column) {
  std::string out;
  // A failed read leaves `out` empty, so an unknown column and NULL both give "".
  db_read_field(rows, column, out);
  return out;
}

bool db_next_row(const DbRows& rows) {
  return rows && rows->next();
}

void db_free_result(DbRows& rows) { rows.reset(); }

}  // namespace kasvel
