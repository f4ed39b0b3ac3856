#include "member_purchases_window.h"

#include "first_read.h"
#include "look_up_failure.h"
#include "member_history_parts.h"
#include "network_work_pool.h"
#include "people_window_names.h"
#include "qt_text.h"
#include "report_list.h"
#include "services.h"
#include "text_box.h"
#include "till_widgets.h"
#include "window_parts.h"

#include <QApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTreeWidget>

namespace kasvel {
namespace {

constexpr ReportColumn kOrderColumns[] = {
    {"商品名称", 200}, {"购买数量", 80}, {"实收", 100}, {"购买时间", 200}, {"销售单号", 150},
};

constexpr const char* kSeeDetails = "双击查看详情";

}  // namespace

MemberPurchasesWindow::MemberPurchasesWindow(Services& services, std::string card,
                                             QWidget* parent)
    : QDialog(parent), m_services(services), m_card(std::move(card)) {
  setObjectName("MemberPurchasesWindow");
  setFixedSize(800, 461);
  setStyleSheet(kMemberHistoryStyle);
  create_controls();
  set_shop_title(*this, services.settings(), "会员消费记录");
  read_once_shown(*this, [this] { load_member_consumption(); });
}

void MemberPurchasesWindow::create_controls() {
  m_list = make_report_list(this, "超级列表框1", kOrderColumns, {0, 0, 800, 400});
  make_report_list(this, "超级列表框2", kOrderLineColumns, {0, 0, 800, 400})->hide();
  on_list_double_click(m_list, [this](QTreeWidgetItem* item) { open_order(item); });

  make_till_label({}, "总消费金额：", this, {16, 414, 100, 32});
  m_total = make_till_box("编辑框1", this, {116, 414, 250, 32});
  m_total->setReadOnly(true);
  make_till_label({}, "总消费件数：", this, {400, 414, 100, 32});
  m_count = make_till_box("编辑框2", this, {500, 414, 250, 32});
  m_count->setReadOnly(true);
  // Shows the chosen order, which m_chosen_order keeps.
  m_chosen = make_till_box("编辑框3", this, {16, 414, 80, 20});
  m_chosen->hide();
}

void MemberPurchasesWindow::load_member_consumption() {
  // The worker holds its connection and the card, never the window: a
  // window closed meanwhile is only looked for, on the window thread, when
  // the orders arrive. The connection is its own, like the window thread's
  // and opened by its first statement on the worker: a sale or a look-up of
  // the window thread never waits behind this read.
  const DbHandle db = db_connection_like(m_services.databases.store_db.get());
  m_reading_notice = std::make_unique<NoticeForRead>(m_services.please_wait);
  QPointer<MemberPurchasesWindow> self(this);
  // The network work pool: the application waits for its workers before it
  // ends.
  network_work_pool().start([db, card = m_card, self] {
    OrderHeads orders = member_orders(db, card);
    // Why it failed, asked here, of the connection that failed.
    std::string failure = orders ? std::string() : look_up_failure_text("消费记录", db);
    QMetaObject::invokeMethod(
        qApp,
        [self, orders = std::move(orders), failure = std::move(failure)]() mutable {
          if (!self) return;
          if (orders)
            self->show_member_orders(std::move(*orders));
          else
            self->tell_orders_unread(failure);
        },
        Qt::QueuedConnection);
  });
}

void MemberPurchasesWindow::tell_orders_unread(const std::string& failure) {
  m_reading_notice.reset();
  // Not a member who bought nothing: the list and the total stay as they
  // were.
  tell_look_up_failure(m_services.messages, failure);
  emit consumption_shown();
}

void MemberPurchasesWindow::show_member_orders(std::vector<OrderHead> orders) {
  m_reading_notice.reset();
  m_orders = std::move(orders);
  m_list->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(m_orders.size()));
  for (const OrderHead& o : m_orders)
    items << new QTreeWidgetItem(
        QStringList{qs(o.name), kSeeDetails, qs(o.amount), qs(o.time), qs(o.order)});
  m_list->addTopLevelItems(items);
  m_total->set_text(purchases_total_text(m_orders));
  m_count->set_text(kSeeDetails);
  emit consumption_shown();
}

std::string MemberPurchasesWindow::chosen_order() const { return m_chosen_order; }

void MemberPurchasesWindow::open_order(QTreeWidgetItem* item) {
  const int row = item ? m_list->indexOfTopLevelItem(item) : -1;
  // A double click beside the rows chooses no order: there is nothing to
  // show.
  if (row < 0 || row >= static_cast<int>(m_orders.size())) return;
  m_chosen_order = m_orders[static_cast<std::size_t>(row)].order;
  m_chosen->set_text(m_chosen_order);
  m_services.windows.open(people_names::kMemberOrderDetailWindow, this);
}

}  // namespace kasvel
