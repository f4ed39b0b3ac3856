// Held orders at the till: putting the sale aside, the panel that lists the
// held orders, and taking one back into the cart.

#include "cashier_window.h"
#include "clock.h"
#include "event_pump.h"
#include "held_orders.h"
#include "qr_image.h"
#include "reentry_guard.h"
#include "text_box.h"
#include "window_parts.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QTreeWidget>

namespace kasvel {
namespace {

constexpr const char* kHoldFailed =
    "挂单失败：商品没有保存到挂单列表，购物车已保留，请检查数据库连接后重试！";
constexpr const char* kHoldUnknown =
    "挂单时与数据库的连接中断，无法确认是否已保存。购物车已保留：连接恢复后请再按一次挂单，"
    "不会重复保存。";
constexpr const char* kRestoreFailed = "取回挂单失败，请检查数据库连接后重试！";
constexpr const char* kRestorePartly = "部分商品未能取回，它们仍在挂单列表中，请再次取回！";
constexpr const char* kAlreadyRestored = "该挂单已被取回！";
constexpr const char* kListFailed = "挂单列表读取失败，请检查数据库连接！";

}  // namespace

void CashierWindow::connect_held_orders() {
  // The panel lies over the cart: the cart must not show through it.
  m_held_orders->setAutoFillBackground(true);
  m_held_list->setColumnCount(2);
  m_held_list->setHeaderLabels({"单号", "时间"});
  m_held_list->setColumnWidth(0, 250);
  m_held_list->setColumnWidth(1, 300);
  m_held_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_held_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  connect(m_held_list, &QTreeWidget::itemDoubleClicked, this, [this] { restore_held_order(); });
  connect(m_held_orders_button, &QPushButton::clicked, this, [this] { toggle_held_orders(); });
}

void CashierWindow::hold_cart() {
  // Holding writes, and its failure message waits for the cashier: a second
  // F6 or menu click meanwhile must not write the cart again.
  ReentryGuard guard(m_holding);
  if (!guard || m_sale.empty()) return;
  if (save_held_order()) reset_member_of_sale();
  m_barcode->setFocus();
}

bool CashierWindow::save_held_order() {
  // One time for every row: the rows of one order carry the same hold time.
  std::string time = now_text(m_services.clock.now());
  const std::vector<CartLine> lines = m_sale.lines();
  const std::string number = m_sale.order_number();
  if (m_unsettled_hold && m_unsettled_hold->number == number && m_unsettled_hold->lines == lines)
    time = m_unsettled_hold->time;
  m_unsettled_hold.reset();
  HoldOutcome outcome;
  {
    // Written as a sale is: each trip bounded, so that a dead link is told
    // within seconds.
    const DbTimeLimit limit(kDbSaleLimits);
    outcome = write_held_order(m_services.databases.store_db.get(), lines, number, time);
  }
  if (outcome.status == HoldOutcome::Status::Unknown) {
    m_unsettled_hold = UnsettledHold{number, time, lines};
    m_services.messages.tell(kHoldUnknown, kNoticeTitle, Icon::Warning);
    return false;
  }
  if (!outcome) {
    m_services.messages.tell(kHoldFailed, kNoticeTitle, Icon::Warning);
    return false;
  }
  start_new_sale();
  return true;
}

void CashierWindow::toggle_held_orders() {
  if (m_held_orders_button->isChecked()) {
    m_held_orders->show();
    m_held_orders->raise();
    list_held_orders();
  } else {
    m_held_orders->hide();
  }
}

void CashierWindow::list_held_orders() {
  pump_pending_input();
  m_held_list->clear();
  std::optional<std::vector<HeldOrder>> orders;
  {
    const DbTimeLimit limit(kDbLookUpLimits);
    orders = read_held_orders(m_services.databases.store_db.get());
  }
  if (!orders) {
    // An empty list would read as "nothing held"; the cashier must know the
    // orders could not be read.
    m_services.toast.show(kListFailed);
    return;
  }
  drop_repeated_held_numbers(*orders);
  for (const HeldOrder& order : *orders) {
    auto* line = new QTreeWidgetItem(
        m_held_list, {QString::fromStdString(order.number), QString::fromStdString(order.time)});
    // A line takes back the order it stands for, whatever its cells show.
    set_line_key(*line, order.number);
  }
}

void CashierWindow::restore_held_order() {
  QTreeWidgetItem* item = m_held_list->currentItem();
  if (!item) return;
  const std::string number = line_key(*item);
  m_held_orders->hide();
  m_held_orders_button->setChecked(false);

  DbHandle db = m_services.databases.store_db.get();
  std::optional<std::vector<HeldRow>> rows;
  {
    const DbTimeLimit limit(kDbLookUpLimits);
    rows = read_held_rows(db, number);
  }
  if (!rows) {
    m_services.messages.tell(kRestoreFailed, kNoticeTitle, Icon::Warning);
    m_barcode->setFocus();
    return;
  }
  TakenRows taken;
  {
    const DbTimeLimit limit(kDbSaleLimits);
    taken = take_held_rows(db, *rows);
  }
  std::vector<CartLine> lines;
  for (const HeldRow& row : taken.rows) {
    lines.push_back(restored_line(row, m_sale.member_loaded(), m_sale.member_discount()));
    m_sale.set_order_number(row.number);
  }
  m_sale.take_back_lines(lines, m_services.settings().points_ratio());
  m_barcode->setFocus();
  show_customer_display("0.00");
  if (taken.failed)
    m_services.messages.tell(kRestorePartly, kNoticeTitle, Icon::Warning);
  else if (taken.rows.empty())
    // Taken back at another till meanwhile.
    m_services.toast.show(kAlreadyRestored);
  m_barcode->setFocus();
}

const QByteArray& CashierWindow::order_qr_picture() const {
  const std::string& number = m_sale.order_number();
  if (m_order_qr_number != number) {
    m_order_qr = make_qr_image(number, 0, 4, 1.0);
    m_order_qr_number = number;
  }
  return m_order_qr;
}

void CashierWindow::renew_order_picture() {
  // Drawn on a worker: a commit is followed by a new sale, and the cashier's
  // next scan must not wait for its picture. The picture comes back by a
  // queued call and is shown only while its number is still the sale's.
  const std::string number = m_sale.order_number();
  const QSize size = m_order_picture->size();
  const int generation = ++m_order_picture_generation;
  QPointer<CashierWindow> self(this);
  QThreadPool::globalInstance()->start([self, number, size, generation] {
    QByteArray bytes = make_qr_image(number, 0, 4, 1.0);
    QImage image;
    image.loadFromData(bytes);
    QImage shown = image.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation);
    // `self` is looked at on the window thread only.
    QMetaObject::invokeMethod(
        qApp,
        [self, number, generation, bytes = std::move(bytes), shown = std::move(shown)] {
          if (!self || self->m_order_picture_generation != generation) return;
          if (self->m_order_qr_number != number) {
            self->m_order_qr = bytes;
            self->m_order_qr_number = number;
          }
          self->m_order_picture->setPixmap(QPixmap::fromImage(shown));
        },
        Qt::QueuedConnection);
  });
}

}  // namespace kasvel
