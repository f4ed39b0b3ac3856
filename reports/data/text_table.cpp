#include "text_table.h"

namespace kasvel {

void TextTable::add_row(std::initializer_list<std::string_view> cells) {
  std::size_t k = 0;
  for (std::string_view cell : cells) {
    if (k++ == m_columns) break;
    m_text.append(cell);
    m_ends.push_back(m_text.size());
  }
  for (; k < m_columns; ++k) m_ends.push_back(m_text.size());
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
