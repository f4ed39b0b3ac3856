#include "recharge_records_window.h"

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
#include <string>

namespace kasvel {
namespace {

struct LogColumn {
  const char* title;
  int width;
};
constexpr LogColumn kColumns[] = {
    {"ID", 80},        {"收银员", 100},   {"单号", 230},     {"充值时间", 230},
    {"会员姓名", 100}, {"会员卡号", 200}, {"会员等级", 100}, {"操作金额", 100},
    {"当前余额", 100}, {"赠送金额", 100}, {"当前积分", 100}, {"操作事件", 300},
};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

// A log row's texts in the order of kColumns.
std::array<const std::string*, kColumnCount> log_cells(const MemberLogRow& r) {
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
  m_list->setRootIsDecorated(false);
  m_list->setUniformRowHeights(true);
  m_list->setAlternatingRowColors(true);
  m_list->setColumnCount(kColumnCount);
  QStringList titles;
  for (const LogColumn& c : kColumns) titles << QString::fromUtf8(c.title);
  m_list->setHeaderLabels(titles);
  m_list->header()->setStretchLastSection(false);
  for (int k = 0; k < kColumnCount; ++k)
    m_list->header()->resizeSection(k, kColumns[k].width);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_list);

  set_shop_title(*this, m_services.settings(), "会员充值记录");
  load_recharge_records();
}

void RechargeRecordsWindow::load_recharge_records() {
  const DbHandle db = m_services.databases.store_db;
  // The whole log in one statement: the notice shows at once.
  const auto rows =
      read_waiting(m_services, [&db] { return member_log(db); }, PleaseWait::Show::AtOnce);
  if (!rows) {
    tell_look_up_failure(m_services.messages, "充值记录", db);
    return;
  }
  m_list->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(rows->size()));
  for (const MemberLogRow& row : *rows) {
    auto* item = new QTreeWidgetItem;
    const auto cells = log_cells(row);
    for (int k = 0; k < kColumnCount; ++k) item->setText(k, QString::fromStdString(*cells[k]));
    items.push_back(item);
  }
  m_list->addTopLevelItems(items);
}

}  // namespace kasvel
