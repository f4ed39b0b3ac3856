#pragma once
// A report list as a model: the rows of a TextTable under fixed column
// titles. The table is shared, never changed once shown: a new query puts a
// new one in its place, and an export or copy still holding the old one
// reads it undisturbed.

#include "text_table.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <memory>

namespace kasvel {

class TextTableModel : public QAbstractTableModel {
 public:
  TextTableModel(const QStringList& titles, QObject* parent);

  // Shows `table` (null: no rows).
  void set_table(std::shared_ptr<const TextTable> table);
  void clear() { set_table(nullptr); }
  // What the list shows now, to read without the view.
  std::shared_ptr<const TextTable> table() const { return m_table; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  QStringList m_titles;
  std::shared_ptr<const TextTable> m_table;
};

}  // namespace kasvel
