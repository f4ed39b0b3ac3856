/*
 * Implements the window helpers: titles that begin with the shop name, bulk tick operations on a
 * tree list's top-level items, per-line keys kept in item data under Qt::UserRole plus a slot, and
 * a left-release filter that selects a line edit's whole text. The menu actions from
 * add_tick_actions call the same tick_all, invert_ticks and untick_all that callers use directly,
 * so only tick-all and untick-all change the all box.
 */
#include "window_parts.h"

#include "qt_text.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidget>

#include <string>

namespace kasvel {

void set_shop_title(QWidget& window, const ShopSettings& settings, std::string_view caption) {
  window.setWindowTitle(QString::fromStdString(settings.shop_name() + "   " + std::string(caption)));
}

// Only top-level items change; child items keep their ticks.
void set_all_ticks(QTreeWidget& list, int column, bool ticked) {
  for (int i = 0; i < list.topLevelItemCount(); ++i)
    list.topLevelItem(i)->setCheckState(column, ticked ? Qt::Checked : Qt::Unchecked);
}

// Each slot is its own role, so slot 1 goes to Qt::UserRole + 1 and never overwrites the key in
// slot 0.
void set_line_key(QTreeWidgetItem& line, std::string_view key, int slot) {
  line.setData(0, Qt::UserRole + slot, qs(key));
}

std::string line_key(const QTreeWidgetItem& line, int slot) {
  return line.data(0, Qt::UserRole + slot).toString().toStdString();
}

namespace {

class SelectAllOnClick : public QObject {
 public:
  // The filter's parent is the box, so it is deleted along with the box.
  explicit SelectAllOnClick(QLineEdit& box) : QObject(&box), m_box(box) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &m_box || m_releasing || event->type() != QEvent::MouseButtonRelease ||
        static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
      return false;
    // The box handles the release first: a click into a selection ends by
    // clearing it, which would undo the selection made here.
    m_releasing = true;
    // Because m_releasing is set, this re-sent release goes straight through to the box instead of
    // being caught here a second time.
    QCoreApplication::sendEvent(&m_box, event);
    m_releasing = false;
    m_box.selectAll();
    return true;
  }

 private:
  QLineEdit& m_box;
  bool m_releasing = false;
};

}  // namespace

void select_all_on_click(QLineEdit& box) { box.installEventFilter(new SelectAllOnClick(box)); }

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
    // Each line flips on its own, and the all box is left as it was, since inverting has no single
    // state to show.
    item->setCheckState(column, item->checkState(column) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  }
}

void add_tick_actions(QMenu& menu, QTreeWidget& list, QAbstractButton& all_box, int column) {
  QObject::connect(menu.addAction("全选"), &QAction::triggered, &list,
                   [&list, &all_box, column] { tick_all(list, all_box, column); });
  QObject::connect(menu.addAction("反选"), &QAction::triggered, &list,
                   [&list, column] { invert_ticks(list, column); });
  QObject::connect(menu.addAction("取消"), &QAction::triggered, &list,
                   [&list, &all_box, column] { untick_all(list, all_box, column); });
}

}  // namespace kasvel
