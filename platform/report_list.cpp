/*
 * Builds flat QTreeWidget lists with fixed column titles and widths, and routes double clicks on
 * their rows to a handler through an event filter on the list's viewport.
 */
#include "report_list.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeWidget>

namespace kasvel {
namespace {

// Parented to the list, so it is deleted with it; each filter serves one handler.
class DoubleClickFilter : public QObject {
 public:
  DoubleClickFilter(QTreeWidget* list, std::function<void(QTreeWidgetItem*)> handler)
      : QObject(list), m_list(list), m_handler(std::move(handler)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonDblClick) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // The event arrives at the viewport, so its position is already in the viewport coordinates
      // that itemAt expects.
      m_handler(m_list->itemAt(mouse->position().toPoint()));
      // Consumed here, so the tree widget's own double-click handling, such as its
      // itemDoubleClicked signal, does not run.
      return true;
    }
    return false;
  }

 private:
  QTreeWidget* m_list;
  std::function<void(QTreeWidgetItem*)> m_handler;
};

}  // namespace

QTreeWidget* make_report_list(QWidget* parent, const QString& name,
                              std::span<const ReportColumn> columns, const QRect& place) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(name);
  list->setGeometry(place);
  list->setRootIsDecorated(false);
  // Every row is one line high: long lists lay out without measuring each.
  list->setUniformRowHeights(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  QStringList titles;
  for (const ReportColumn& c : columns) titles << QString::fromUtf8(c.title);
  list->setHeaderLabels(titles);
  for (std::size_t i = 0; i < columns.size(); ++i)
    list->header()->resizeSection(static_cast<int>(i), columns[i].width);
  return list;
}

void on_list_double_click(QTreeWidget* list, std::function<void(QTreeWidgetItem*)> handler) {
  list->viewport()->installEventFilter(new DoubleClickFilter(list, std::move(handler)));
}

}  // namespace kasvel
