#pragma once
// Rows of text cells kept back to back in one buffer. A report of a million
// sales lines then costs the bytes of its texts and one offset per cell,
// not a string object (and often a heap block of its own) per cell. No Qt.

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kasvel {

class TextTable {
 public:
  explicit TextTable(std::size_t columns) : m_columns(columns) {}

  std::size_t columns() const { return m_columns; }
  std::size_t rows() const { return m_columns ? m_ends.size() / m_columns : 0; }
  bool empty() const { return m_ends.empty(); }

  // Appends a row; cells left out read "", cells beyond the columns are
  // dropped.
  void add_row(std::initializer_list<std::string_view> cells);
  void add_row(std::span<const std::string> cells);
  // "" outside the table.
  std::string_view cell(std::size_t row, std::size_t column) const;

  // The bytes the table holds, for measuring what a report costs.
  std::size_t memory_bytes() const;

 private:
  std::size_t m_columns;
  std::string m_text;
  std::vector<std::size_t> m_ends;  // where each cell's text ends
};

}  // namespace kasvel
