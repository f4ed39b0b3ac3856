/*
 * Presents the sale's lines to Qt views without copying them: data() reads a line straight from
 * the Sale and formats it through cart_cell. m_rows is the row count the views were last told, and
 * it moves only inside the begin/end calls made by the events the till forwards.
 */
#include "cart_model.h"

namespace kasvel {
namespace {

const char* const kCartTitles[kCartColumns] = {"商品条码", "商品名称", "原价", "折扣",
                                               "数量",     "现价",     "小计", "id",
                                               "现有库存", "商品进价", "积分", "分类"};

}  // namespace

CartModel::CartModel(const Sale& sale, QObject* parent)
    : QAbstractTableModel(parent), m_sale(sale), m_rows(sale.line_count()) {}

// A valid parent is a cell, and this flat table gives no cell any children.
int CartModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int CartModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kCartColumns;
}

QVariant CartModel::data(const QModelIndex& index, int role) const {
  // Only display text is given, and a row past the sale's lines gives nothing.
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_sale.line_count())
    return {};
  return QString::fromStdString(
      cart_cell(m_sale.lines()[static_cast<std::size_t>(index.row())], index.column()));
}

QVariant CartModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= kCartColumns)
    return {};
  return QString::fromUtf8(kCartTitles[section]);
}

void CartModel::line_added(int index) {
  beginInsertRows({}, index, index);
  ++m_rows;
  endInsertRows();
}

void CartModel::line_changed(int index) {
  emit dataChanged(this->index(index, 0), this->index(index, kCartColumns - 1), {Qt::DisplayRole});
}

// The begin is called while the line is still in the sale; the end, with the count's decrement,
// comes once it is gone.
void CartModel::line_removing(int index) { beginRemoveRows({}, index, index); }

void CartModel::line_removed() {
  --m_rows;
  endRemoveRows();
}

void CartModel::lines_cleared() {
  // One removal of every row, not a reset: the header keeps its columns and
  // is not laid out and drawn again.
  if (m_rows == 0) return;
  beginRemoveRows({}, 0, m_rows - 1);
  m_rows = 0;
  endRemoveRows();
}

}  // namespace kasvel
