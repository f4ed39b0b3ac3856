#include "window_parts.h"

#include <QAbstractButton>
#include <QTreeWidget>

#include <string>

namespace kasvel {

void set_shop_title(QWidget& window, const ShopSettings& settings, std::string_view caption) {
  window.setWindowTitle(QString::fromStdString(settings.shop_name() + "   " + std::string(caption)));
}

namespace {

void set_all_ticks(QTreeWidget& list, int column, bool ticked) {
  for (int i = 0; i < list.topLevelItemCount(); ++i)
    list.topLevelItem(i)->setCheckState(column, ticked ? Qt::Checked : Qt::Unchecked);
}

}  // namespace

void tick_all(QTreeWidget& list, QAbstractButton& all_box, int column) {
  all_box.setChecked(true);
  set_all_ticks(list, column, true);
}

void untick_all(QTreeWidget& list, QAbstractButton& all_box, int column) {
  all_box.setChecked(false);
  set_all_ticks(list, column, false);
}

void invert_ticks(QTreeWidget& list, int column) {
  for (int i = 0; i < list.topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list.topLevelItem(i);
    item->setCheckState(column, item->checkState(column) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  }
}

}  // namespace kasvel
