/*
 * Adapts a shared, read-only TextTable to Qt's table model. Rows come from the table and columns
 * always from the fixed titles, and replacing the table resets the whole model so attached views
 * read everything again.
 */
#include "text_table_model.h"

namespace kasvel {

TextTableModel::TextTableModel(const QStringList& titles, QObject* parent)
    : QAbstractTableModel(parent), m_titles(titles) {}

void TextTableModel::set_table(std::shared_ptr<const TextTable> table) {
  beginResetModel();
  m_table = std::move(table);
  endResetModel();
}

int TextTableModel::rowCount(const QModelIndex& parent) const {
  // With no table the list has no rows, yet columnCount still gives the title count, so the
  // headers stay visible.
  if (parent.isValid() || !m_table) return 0;
  return static_cast<int>(m_table->rows());
}

int TextTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_titles.size());
}

QVariant TextTableModel::data(const QModelIndex& index, int role) const {
  // Only display text is served; every other role gets an empty QVariant.
  if (role != Qt::DisplayRole || !m_table || !index.isValid()) return {};
  const std::string_view cell = m_table->cell(static_cast<std::size_t>(index.row()),
                                              static_cast<std::size_t>(index.column()));
  // The cell is converted with its explicit length, so it need not end in a null.
  return QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
      section >= m_titles.size())
    return {};
  return m_titles[section];
}

}  // namespace kasvel
