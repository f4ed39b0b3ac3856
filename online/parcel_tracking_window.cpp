#include "parcel_tracking_window.h"

#include "parcel_tracking.h"
#include "reentry_guard.h"
#include "report_list.h"
#include "services.h"
#include "shop_settings.h"
#include "till_widgets.h"
#include "window_parts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

namespace kasvel {
namespace {

constexpr const char* kTrackingStyle = R"(
QDialog { background: #f4f7fb; }
QComboBox { font-size: 18px; }
QPushButton { font-size: 17px; }
#图形按钮1 { background: #2d7dd2; color: white; border: none; border-radius: 4px; }
#图形按钮1:pressed { background: #1f5fa3; }
QTreeWidget { font-size: 14px; }
)";

constexpr ReportColumn kColumns[] = {{"时间", 150}, {"地点和跟踪进度", 400}};

}  // namespace

ParcelTrackingWindow::ParcelTrackingWindow(Services& services, QWidget* parent)
    : BusyDialog(parent), m_services(services) {
  setObjectName("ParcelTrackingWindow");
  setFixedSize(588, 403);
  setStyleSheet(kTrackingStyle);
  create_controls();
  connect_controls();
  set_shop_title(*this, m_services.settings(), "快递100查询");
}

void ParcelTrackingWindow::create_controls() {
  m_number = new QComboBox(this);
  m_number->setObjectName("组合框1");
  m_number->setEditable(true);
  // Every query adds its number itself, also one listed already.
  m_number->setInsertPolicy(QComboBox::NoInsert);
  // No completion from earlier numbers: it would finish "GOOD1" as an
  // earlier "GOOD123", and the query must ask for exactly what was typed.
  // The earlier numbers stay in the list to pick from.
  m_number->setCompleter(nullptr);
  m_number->setGeometry(16, 16, 420, 40);
  m_number->lineEdit()->setPlaceholderText("请输入快递单号");
  select_all_on_click(*m_number->lineEdit());
  // The plain buttons lie beneath the picture button, as on the shop's other
  // windows; "按钮1" queries without the check.
  m_unchecked_query = make_till_button("按钮1", "查询", this, {448, 16, 124, 40});
  m_checked_query.plain = make_till_button("按钮2", "查询", this, {448, 16, 124, 40});
  m_checked_query.picture = make_till_button("图形按钮1", "查询", this, {448, 16, 124, 40});
  m_steps = make_report_list(this, "超级列表框1", kColumns, {16, 68, 556, 319});
}

void ParcelTrackingWindow::connect_controls() {
  connect_clicks(this, m_checked_query, [this] { checked_query(); });
  connect(m_unchecked_query, &QPushButton::clicked, this, [this] { track_parcel(); });
}

void ParcelTrackingWindow::checked_query() {
  if (m_number->currentText().isEmpty()) {
    m_services.messages.tell("请输入正确的快递单号！");
    m_number->setFocus();
    m_number->lineEdit()->selectAll();
    return;
  }
  track_parcel();
}

void ParcelTrackingWindow::track_parcel() {
  const ReentryGuard hold(m_busy);
  if (!hold) return;
  const QString number = m_number->currentText();
  ParcelServiceAnswer answer;
  {
    PleaseWait wait(m_services.please_wait, m_services.databases, PleaseWait::Show::AtOnce);
    answer = query_parcel_service(
        m_services.http, QString::fromStdString(m_services.settings().parcel_tracking_address()),
        number);
  }
  const ParcelSteps read = read_parcel_steps(answer.text);
  m_number->addItem(number);
  m_number->setEditText(number);
  m_steps->clear();
  for (const ParcelStep& step : read.steps) {
    auto* item = new QTreeWidgetItem(m_steps, {step.time, step.context});
    item->setToolTip(1, step.context);
  }
  // A column widens to its longest text, so that no time or step is cut
  // (the list scrolls sideways instead); never narrower than it was made.
  for (int column = 0; column < 2; ++column) {
    m_steps->resizeColumnToContents(column);
    m_steps->setColumnWidth(column, std::max(kColumns[column].width, m_steps->columnWidth(column)));
  }
  if (read.steps.empty())
    m_services.messages.tell((answer.problem.isEmpty() ? read.problem : answer.problem).toStdString());
}

}  // namespace kasvel
