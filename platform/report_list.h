#pragma once
// Report list views: a list of text rows under titled columns of given
// widths, without a tree's branches.

#include <QRect>
#include <QString>

#include <functional>
#include <span>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace kasvel {

struct ReportColumn {
  const char* title;  // UTF-8
  int width;          // pixels
};

// The list `name` at `place` in `parent`, one row selected at a time.
QTreeWidget* make_report_list(QWidget* parent, const QString& name,
                              std::span<const ReportColumn> columns, const QRect& place);

// Runs `handler` on every double click on the list's rows area with the row
// under the mouse, or with nullptr when the click hit no row.
void on_list_double_click(QTreeWidget* list, std::function<void(QTreeWidgetItem*)> handler);

}  // namespace kasvel
