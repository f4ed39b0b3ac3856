/*
 * Builds the five-column reminder list through the shared report-list helper and fills it.
 */
#include "reminder_list.h"

#include "qt_text.h"
#include "report_list.h"

#include <QTreeWidget>

namespace kasvel {
namespace {

constexpr ReportColumn kColumns[] = {
    {"ID", 50}, {"设定日期", 150}, {"提醒日期", 150}, {"绑定单号", 200}, {"是否联系", 150},
};


}  // namespace

QTreeWidget* make_reminder_list(QWidget* parent, const QRect& place) {
  return make_report_list(parent, "超级列表框1", kColumns, place);
}

void show_reminders(QTreeWidget* list, const std::vector<Reminder>& reminders) {
  list->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(reminders.size()));
  // The cells are id, start, due, order and state, in kColumns order. clear followed by a single
  // addTopLevelItems call replaces every row.
  for (const Reminder& r : reminders)
    items << new QTreeWidgetItem(
        QStringList{qs(r.id), qs(r.start), qs(r.due), qs(r.order), qs(r.state)});
  list->addTopLevelItems(items);
}

}  // namespace kasvel
