#pragma once
// Report lists as a test reads and drives them: the texts of every row, and
// a double click on a row (or beside the rows) as the mouse gives it.

#include <QTest>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace kasvel::test {

using ListRows = std::vector<std::vector<std::string>>;

// The list "超级列表框1" of the window (or the one named).
inline QTreeWidget* report_list(const QWidget& window, const char* name = "超级列表框1") {
  return window.findChild<QTreeWidget*>(QString::fromUtf8(name));
}

inline ListRows list_rows(const QWidget& window, const char* name = "超级列表框1") {
  ListRows out;
  const QTreeWidget* list = report_list(window, name);
  if (!list) return {{"<no list>"}};
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    std::vector<std::string> row;
    for (int c = 0; c < list->columnCount(); ++c)
      row.push_back(list->topLevelItem(i)->text(c).toStdString());
    out.push_back(std::move(row));
  }
  return out;
}

// A double click on row `row`; a negative row clicks below the rows.
inline void double_click_row(const QWidget& window, int row) {
  QTreeWidget* list = report_list(window);
  if (!list) return;
  const QPoint at = row < 0 ? QPoint(list->viewport()->width() / 2, list->viewport()->height() - 8)
                            : list->visualItemRect(list->topLevelItem(row)).center();
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace kasvel::test
