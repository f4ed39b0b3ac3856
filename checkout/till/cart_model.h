#pragma once
// The cart as an item model over the sale's lines: one row per line, one
// column per CartColumn, the line's texts as shown. It holds no copy of the
// lines; the till forwards the sale's events to it, and the rows follow.

#include "sale.h"

#include <QAbstractTableModel>

namespace kasvel {

class CartModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit CartModel(const Sale& sale, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  // The sale's line events, as the sale tells them: after the change, but
  // a removal both before (the line still there) and after.
  void line_added(int index);
  void line_changed(int index);
  void line_removing(int index);
  void line_removed();
  void lines_cleared();

 private:
  const Sale& m_sale;
  // The rows the views know of: the sale changes first and tells after, so
  // the count moves only between the begin and the end of each change.
  int m_rows = 0;
};

}  // namespace kasvel
