/*
 * Stores each added row by appending its cells' texts to one buffer and pushing one end offset per
 * cell, so cell() reads a cell as the span from the previous cell's end to its own.
 */
#include "text_table.h"

namespace kasvel {
namespace {

template <typename Cells>
void append_row(const Cells& cells, std::size_t columns, std::string& text,
                std::vector<std::size_t>& ends) {
  std::size_t k = 0;
  for (std::string_view cell : cells) {
    if (k++ == columns) break;
    text.append(cell);
    ends.push_back(text.size());
  }
  // Short rows are padded with empty cells, so every row holds exactly m_columns ends and the
  // index math in rows() and cell() stays exact.
  for (; k < columns; ++k) ends.push_back(text.size());
}

}  // namespace

void TextTable::add_row(std::initializer_list<std::string_view> cells) {
  append_row(cells, m_columns, m_text, m_ends);
}

void TextTable::add_row(std::span<const std::string> cells) {
  append_row(cells, m_columns, m_text, m_ends);
}

std::string_view TextTable::cell(std::size_t row, std::size_t column) const {
  if (column >= m_columns || row >= rows()) return {};
  const std::size_t at = row * m_columns + column;
  const std::size_t begin = at == 0 ? 0 : m_ends[at - 1];
  return std::string_view(m_text).substr(begin, m_ends[at] - begin);
}

std::size_t TextTable::memory_bytes() const {
  return sizeof(*this) + m_text.capacity() + m_ends.capacity() * sizeof(std::size_t);
}

}  // namespace kasvel
