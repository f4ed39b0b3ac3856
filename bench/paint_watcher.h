#pragma once
// Tells a benchmark when a list row is on screen: collects what the list's
// viewport has painted since it was last reset.

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QTreeView>

namespace kasvel::bench {

class PaintWatcher : public QObject {
 public:
  explicit PaintWatcher(QTreeView* view) : m_view(view) {
    view->viewport()->installEventFilter(this);
  }
  void reset() { m_painted = QRegion(); }
  // The rectangle of row `row` across the viewport; empty out of view.
  QRect row_rect(int row) const {
    QRect rect = m_view->visualRect(m_view->model()->index(row, 0));
    if (rect.isEmpty()) return rect;
    rect.setLeft(0);
    rect.setRight(m_view->viewport()->width() - 1);
    return rect & m_view->viewport()->rect();
  }
  bool drawn(int row) const {
    const QRect rect = row_rect(row);
    return !rect.isEmpty() && m_painted.intersects(rect);
  }
  // Serves events until the row's rectangle has been painted.
  void wait_until_drawn(int row) {
    for (int spins = 0; spins < 100000; ++spins) {
      if (drawn(row)) return;
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
  }
  // Where the list's rows stand now, as far as they are in view.
  QRegion rows() const {
    QRegion rows;
    const int count = m_view->model()->rowCount();
    for (int i = 0; i < count; ++i) {
      const QRect rect = row_rect(i);
      if (rect.isEmpty() && i > 0) break;  // the rows below are out of view too
      rows += rect;
    }
    return rows;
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
  QTreeView* m_view;
  QRegion m_painted;
};

}  // namespace kasvel::bench
