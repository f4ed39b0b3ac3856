// Held orders at the till: putting the sale aside, the panel that lists the
// held orders, and taking one back into the cart.

#include "cashier_window.h"
#include "clock.h"
#include "event_pump.h"
#include "held_orders.h"
#include "look_up_failure.h"
#include "please_wait.h"
#include "sale_sending.h"
#include "qr_image.h"
#include "reentry_guard.h"
#include "text_box.h"
#include "window_parts.h"
#include "window_read.h"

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
constexpr const char* kHoldEarlierUnknown =
    "本单之前的收款仍无法确认是否已经保存，暂不能挂单，购物车已保留：连接恢复后请先再按一次收款，"
    "同一笔销售不会重复保存。";
constexpr const char* kRestoreFailed = "取回挂单失败，请检查数据库连接后重试！";
constexpr const char* kRestoreUnknown =
    "取回挂单时与数据库的连接中断，无法确认商品是否已经取回。连接恢复后请再打开一次挂单列表："
    "本机先查明，已取回的商品会放进购物车，不会重复。";
constexpr const char* kAlreadyRestored = "该挂单已被取回！";
constexpr const char* kPartlyTakenElsewhere = "该挂单的部分商品已在其他收银台取回，本机取回了其余的商品。";

// What a taking whose answer was lost turned out to be.
std::string taking_found_out_text(const TakenRows& taken) {
  if (taken.status == TakenRows::Status::Taken)
    return "取回挂单时连接中断，现已查明：本机取回了" + std::to_string(taken.rows.size()) +
           "行商品，已放进购物车。";
  return "取回挂单时连接中断，现已查明：本机没有取回任何商品。";
}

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

void CashierWindow::wait_serving(const std::function<void()>& work) {
  PleaseWait wait(m_services.please_wait, m_services.databases);
  wait.run_serving_windows(work);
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
  DbLink earlier_hold;
  if (m_unsettled_hold && m_unsettled_hold->number == number && m_unsettled_hold->lines == lines) {
    time = m_unsettled_hold->time;
    earlier_hold = m_unsettled_hold->sent_on;
  }
  const DbHandle db = m_services.databases.store_db.get();
  // A sending of this sale whose outcome is unknown may be stored: held as
  // well, the sale would be stored a second time once taken back and paid.
  const std::optional<SaleSending> earlier = m_sale.unsettled_sending();
  EarlierSending found;
  HoldOutcome outcome;
  wait_serving([&] {
    // Written as a sale is: each trip bounded, so that a dead link is told
    // within seconds.
    const DbTimeLimit limit(kDbSaleLimits);
    if (earlier) {
      found = earlier_sending_before_hold(db, *earlier, lines);
      if (!found.stored || *found.stored) return;
    }
    outcome = write_held_order(db, lines, number, time, earlier_hold);
  });
  if (earlier) {
    if (!found.stored) {
      m_services.messages.tell(kHoldEarlierUnknown, kNoticeTitle, Icon::Warning);
      return false;
    }
    m_sale.set_unsettled_sending(number, std::nullopt);
    if (*found.stored) {
      // Stored already: told as at payment, and nothing is held for it.
      m_services.messages.tell(found.stored_text, kNoticeTitle, Icon::Information);
      start_new_sale();
      return true;
    }
  }
  if (outcome.status == HoldOutcome::Status::Unknown) {
    m_unsettled_hold = UnsettledHold{number, time, lines, outcome.sent_on};
    m_services.messages.tell(kHoldUnknown, kNoticeTitle, Icon::Warning);
    return false;
  }
  m_unsettled_hold.reset();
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
  if (!settle_unsettled_taking()) return;
  const DbHandle db = m_services.databases.store_db.get();
  std::optional<std::vector<HeldOrder>> orders = read_waiting(m_services, [&] {
    const DbTimeLimit limit(kDbLookUpLimits);
    return read_held_orders(db);
  });
  if (!orders) {
    // An empty list would read as "nothing held": the list keeps what it
    // showed, and the cashier is told it could not be read.
    tell_look_up_failure(m_services.messages, "挂单", db);
    return;
  }
  std::vector<HeldOrder> listed = std::move(*orders);
  drop_repeated_held_numbers(listed);
  m_held_list->clear();
  for (const HeldOrder& order : listed) {
    auto* line = new QTreeWidgetItem(
        m_held_list, {QString::fromStdString(order.number), QString::fromStdString(order.time)});
    // A line takes back the order it stands for, whatever its cells show.
    set_line_key(*line, order.number);
  }
}

bool CashierWindow::settle_unsettled_taking() {
  if (!m_unsettled_taking) return true;
  const DbHandle db = m_services.databases.store_db.get();
  TakenRows settled;
  wait_serving([&] {
    const DbTimeLimit limit(kDbSaleLimits);
    settled = settle_taken_rows(db, *m_unsettled_taking);
  });
  if (settled.status == TakenRows::Status::Unknown) {
    m_services.messages.tell(kRestoreUnknown, kNoticeTitle, Icon::Warning);
    return false;
  }
  m_unsettled_taking.reset();
  if (settled.status == TakenRows::Status::Taken) take_back_rows(settled.rows);
  m_services.messages.tell(taking_found_out_text(settled), kNoticeTitle, Icon::Information);
  return true;
}

void CashierWindow::take_back_rows(const std::vector<HeldRow>& rows) {
  std::vector<CartLine> lines;
  for (const HeldRow& row : rows) {
    lines.push_back(restored_line(row, m_sale.member_loaded(), m_sale.member_discount()));
    m_sale.set_order_number(row.number);
  }
  m_sale.take_back_lines(lines, m_services.settings().points_ratio());
  show_customer_display("0.00");
}

void CashierWindow::restore_held_order() {
  QTreeWidgetItem* item = m_held_list->currentItem();
  if (!item) return;
  const std::string number = line_key(*item);
  m_held_orders->hide();
  m_held_orders_button->setChecked(false);
  if (!settle_unsettled_taking()) {
    m_barcode->setFocus();
    return;
  }

  const DbHandle db = m_services.databases.store_db.get();
  std::optional<std::vector<HeldRow>> rows;
  TakenRows taken;
  wait_serving([&] {
    {
      const DbTimeLimit limit(kDbLookUpLimits);
      rows = read_held_rows(db, number);
    }
    const DbTimeLimit limit(kDbSaleLimits);
    if (rows) taken = take_held_rows(db, *rows);
  });
  m_barcode->setFocus();
  if (!rows) {
    tell_look_up_failure(m_services.messages, "挂单", db);
    return;
  }
  switch (taken.status) {
    case TakenRows::Status::Unknown:
      m_unsettled_taking = taken;
      m_services.messages.tell(kRestoreUnknown, kNoticeTitle, Icon::Warning);
      return;
    case TakenRows::Status::Failed:
      m_services.messages.tell(taken.answer_lost ? taking_found_out_text(taken) : kRestoreFailed,
                               kNoticeTitle, Icon::Warning);
      return;
    case TakenRows::Status::Taken:
      break;
  }
  take_back_rows(taken.rows);
  if (taken.answer_lost)
    m_services.messages.tell(taking_found_out_text(taken), kNoticeTitle, Icon::Information);
  else if (taken.rows.empty())
    // Taken back at another till meanwhile.
    m_services.toast.show(kAlreadyRestored);
  else if (taken.rows.size() < rows->size())
    m_services.toast.show(kPartlyTakenElsewhere);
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
