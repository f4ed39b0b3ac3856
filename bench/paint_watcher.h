#pragma once
// Tells a benchmark when a list row is on screen: collects what the list's
// viewport has painted since it was last reset.

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QTreeWidget>

namespace kasvel::bench {

class PaintWatcher : public QObject {
 public:
  explicit PaintWatcher(QTreeWidget* view) : m_view(view) {
    view->viewport()->installEventFilter(this);
  }
  void reset() { m_painted = QRegion(); }
  bool drawn(QTreeWidgetItem* item) const {
    const QRect row = m_view->visualItemRect(item);
    return !row.isEmpty() && m_painted.intersects(row);
  }
  // Serves events until the row's rectangle has been painted.
  void wait_until_drawn(QTreeWidgetItem* item) {
    for (int spins = 0; spins < 100000; ++spins) {
      if (drawn(item)) return;
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
  }
  // Where the list's rows stand now, as far as they are in view.
  QRegion rows() const {
    QRegion rows;
    for (int i = 0; i < m_view->topLevelItemCount(); ++i)
      rows += m_view->visualItemRect(m_view->topLevelItem(i));
    return rows & m_view->viewport()->rect();
  }
  // Serves events until all of `region` has been painted (rows emptied, for
  // instance).
  void wait_until_drawn(const QRegion& region) {
    for (int spins = 0; spins < 100000 && !(region - m_painted).isEmpty(); ++spins)
      QCoreApplication::processEvents(QEventLoop::AllEvents);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) m_painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }

 private:
  QTreeWidget* m_view;
  QRegion m_painted;
};

}  // namespace kasvel::bench
