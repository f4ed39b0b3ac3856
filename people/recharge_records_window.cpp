/*
 * Shows the member account log in a twelve-column tree list that fills the whole dialog. kColumns
 * gives each column's title and width, and log_cells gives a row's texts in the same order, so the
 * two must change together. The log is read once the window is shown. The items are built on a
 * separate read thread and handed to the list on the window thread.
 */
#include "recharge_records_window.h"

#include "first_read.h"
#include "look_up_failure.h"
#include "member_accounts.h"
#include "services.h"
#include "shop_settings.h"
#include "window_parts.h"
#include "window_read.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kasvel {
namespace {

struct LogColumn {
  const char* title;
  int width;
};
// These widths add up to 1740 pixels against the 1100-pixel window, and the last column does not
// stretch, so the list scrolls sideways.
constexpr LogColumn kColumns[] = {
    {"ID", 80},        {"收银员", 100},   {"单号", 230},     {"充值时间", 230},
    {"会员姓名", 100}, {"会员卡号", 200}, {"会员等级", 100}, {"操作金额", 100},
    {"当前余额", 100}, {"赠送金额", 100}, {"当前积分", 100}, {"操作事件", 300},
};
// The array in log_cells is sized by this count, so a new column needs its own pointer there.
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

// A log row's texts in the order of kColumns.
std::array<const std::string*, kColumnCount> log_cells(const MemberLogRow& r) {
  // The pointers point into `r`, so they are valid only while the row lives; the loop below uses
  // them at once.
  const MemberLogEntry& e = r.entry;
  return {&r.id,           &e.cashier, &e.document, &e.time,    &e.member_name, &e.card,
          &e.member_class, &e.amount,  &r.balance,  &e.bonus,   &r.points,      &e.event};
}

}  // namespace

RechargeRecordsWindow::RechargeRecordsWindow(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services) {
  setObjectName("RechargeRecordsWindow");
  resize(1100, 560);
  m_list = new QTreeWidget(this);
  m_list->setObjectName("超级列表框1");
  // The rows are flat, so there are no expand marks; uniform heights spare the view from measuring
  // each row of a long log.
  m_list->setRootIsDecorated(false);
  m_list->setUniformRowHeights(true);
  m_list->setAlternatingRowColors(true);
  m_list->setColumnCount(kColumnCount);
  QStringList titles;
  for (const LogColumn& c : kColumns) titles << QString::fromUtf8(c.title);
  m_list->setHeaderLabels(titles);
  // With stretch off, every section keeps exactly the width set in the loop below.
  m_list->header()->setStretchLastSection(false);
  for (int k = 0; k < kColumnCount; ++k)
    m_list->header()->resizeSection(k, kColumns[k].width);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_list);

  set_shop_title(*this, m_services.settings(), "会员充值记录");
  read_once_shown(*this, [this] { load_recharge_records(); });
}

void RechargeRecordsWindow::load_recharge_records() {
  // The whole log, read and made into the list's rows on a thread of its
  // own: an item in no tree yet is plain data. The window thread only hands
  // them to the list.
  ReadConnections own(m_services.databases);
  auto made = read_apart(m_services, own, [&] {
    // An empty optional means the read failed. An engaged one is a good read even with no rows, so
    // an empty log still clears the list.
    std::optional<std::vector<std::unique_ptr<QTreeWidgetItem>>> out;
    const auto rows = member_log(own.store(), &own.rows);
    if (!rows) return out;
    out.emplace();
    out->reserve(rows->size());
    for (const MemberLogRow& row : *rows) {
      // Each item is held by a unique_ptr until release below, so items built for a result that is
      // thrown away are deleted.
      auto item = std::make_unique<QTreeWidgetItem>();
      const auto cells = log_cells(row);
      for (int k = 0; k < kColumnCount; ++k) item->setText(k, QString::fromStdString(*cells[k]));
      out->push_back(std::move(item));
    }
    return out;
  });
  if (!made) {
    tell_look_up_failure(m_services.messages, "充值记录", own.store());
    return;
  }
  // The list is cleared only after a good read, so a failure leaves the old rows in place.
  m_list->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(made->size()));
  // The list takes ownership of the released items in one addTopLevelItems call.
  for (std::unique_ptr<QTreeWidgetItem>& item : *made) items.push_back(item.release());
  m_list->addTopLevelItems(items);
}

}  // namespace kasvel
