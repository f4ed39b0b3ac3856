/*
 * Shows the sales lines of one order in a fixed-size window. The constructor lays out a report
 * list and two read-only sum boxes, puts the order number in the title, and defers the read until
 * the window is on screen. load_order_lines reads the order's lines while waiting, numbers them
 * from 1 in the list, and fills the amount and the item count from those same lines.
 */
#include "member_order_detail_window.h"

#include "first_read.h"
#include "look_up_failure.h"
#include "member_history_parts.h"
#include "member_sales.h"
#include "qt_text.h"
#include "report_list.h"
#include "services.h"
#include "text_box.h"
#include "till_widgets.h"
#include "window_parts.h"
#include "window_read.h"

#include <QTreeWidget>

namespace kasvel {
MemberOrderDetailWindow::MemberOrderDetailWindow(Services& services, std::string order,
                                                 QWidget* parent)
    : QDialog(parent), m_services(services), m_order(std::move(order)) {
  setObjectName("MemberOrderDetailWindow");
  setFixedSize(882, 380);
  setStyleSheet(kMemberHistoryStyle);
  m_list = make_report_list(this, "超级列表框1", kOrderLineColumns, {0, 0, 882, 320});
  make_till_label({}, "消费金额：", this, {16, 334, 90, 32});
  m_amount = make_till_box("编辑框1", this, {106, 334, 250, 32});
  m_amount->setReadOnly(true);
  make_till_label({}, "消费件数：", this, {400, 334, 90, 32});
  m_count = make_till_box("编辑框2", this, {490, 334, 250, 32});
  m_count->setReadOnly(true);
  set_shop_title(*this, services.settings(), "会员单号明细   明细单号：" + m_order);
  // The read is deferred, so the window is on screen before the database is asked.
  read_once_shown(*this, [this] { load_order_lines(); });
}

void MemberOrderDetailWindow::load_order_lines() {
  const DbHandle db = m_services.databases.store_db;
  const SaleLines lines = read_waiting(m_services, [&] { return order_lines(db, m_order); });
  if (!lines) {
    // Not an order without lines: the list and the sums stay as they were.
    tell_look_up_failure(m_services.messages, "订单", db);
    return;
  }
  const std::vector<SaleLine>& shown = *lines;
  m_list->clear();
  QList<QTreeWidgetItem*> items;
  // This is a running row number that starts again at each load: the first line shows 1 and the
  // third shows 3.
  int number = 0;
  for (const SaleLine& l : shown)
    items << new QTreeWidgetItem(QStringList{QString::number(++number), qs(l.barcode), qs(l.name),
                                             qs(l.quantity), qs(l.price), qs(l.time),
                                             qs(l.order)});
  m_list->addTopLevelItems(items);
  // Both sums come from the same lines the list has just been given, so they match its rows.
  m_amount->set_text(order_amount_text(shown));
  m_count->set_text(order_item_count_text(shown));
}

}  // namespace kasvel
