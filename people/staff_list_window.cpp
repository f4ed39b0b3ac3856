#include "staff_list_window.h"

#include "first_read.h"
#include "look_up_failure.h"
#include "qt_text.h"
#include "services.h"
#include "staff_edit_window.h"
#include "staff_form.h"
#include "staff_lines.h"
#include "window_parts.h"
#include "window_read.h"

#include <QHeaderView>
#include <QThread>
#include <QTreeWidget>

#include <memory>

namespace kasvel {
namespace {

struct StaffColumn {
  const char* title;
  int width;
  std::string StaffMember::*member;  // none: the password, which is not shown
};
constexpr StaffColumn kStaffColumns[] = {
    {"ID", 50, &StaffMember::id},
    {"姓名", 80, &StaffMember::name},
    {"密码", 80, nullptr},
    {"工号", 120, &StaffMember::job_number},
    {"性别", 50, &StaffMember::sex},
    {"身份证", 180, &StaffMember::id_card},
    {"住址", 180, &StaffMember::address},
    {"软件权限", 100, &StaffMember::rights},
    {"职位", 100, &StaffMember::position},
    {"入职时间", 120, &StaffMember::hire_date},
    {"工资/月薪", 100, &StaffMember::salary},
    {"本月销售金额", 100, &StaffMember::month_sales},
    {"本月销售件数", 100, &StaffMember::month_items},
    {"本月工作天数", 100, &StaffMember::month_days},
    {"积累销售金额", 100, &StaffMember::total_sales},
    {"积累在职天数", 100, &StaffMember::total_days},
};

}  // namespace

StaffListWindow::StaffListWindow(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services) {
  setObjectName("StaffListWindow");
  resize(932, 385);
  setStyleSheet(kStaffWindowStyle);
  m_list = new QTreeWidget(this);
  m_list->setObjectName("超级列表框1");
  m_list->setRootIsDecorated(false);
  m_list->setAllColumnsShowFocus(true);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  QStringList titles;
  for (const StaffColumn& c : kStaffColumns) titles << QString::fromUtf8(c.title);
  m_list->setHeaderLabels(titles);
  for (int i = 0; i < m_list->columnCount(); ++i) m_list->setColumnWidth(i, kStaffColumns[i].width);
  m_list->setGeometry(rect());
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { open_staff_editor(); });
  set_shop_title(*this, m_services.settings(), "员工管理窗口");
  read_once_shown(*this, [this] { reload_staff_list(); });
}

StaffListWindow::~StaffListWindow() {
  *m_stop = true;
  for (const QPointer<QThread>& worker : m_workers)
    if (worker) worker->wait();
}

void StaffListWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  m_list->setGeometry(rect());
}

void StaffListWindow::reload_staff_list() {
  ReadConnections own(m_services.databases);
  StaffRows rows =
      read_apart(m_services, own, [&own] { return all_staff(own.store(), &own.rows); });
  if (!rows) {
    tell_look_up_failure(m_services.messages, "员工", own.store());
    return;
  }
  show_staff(std::move(*rows));
}

QThread* StaffListWindow::reload_staff_list_in_background() {
  // The lines go until the rows are read; the employees they showed stay
  // here, to be shown again should the read fail.
  m_list->clear();
  struct Read {
    StaffRows rows;
    std::string failure;
  };
  auto read = std::make_shared<Read>();
  // A connection of the worker's own, like the window thread's, opened by
  // its first statement there: a sale never waits behind this read, and
  // the window thread never finds its connection busy with it.
  QThread* worker = QThread::create([db = db_connection_like(m_services.databases.store_db.get()),
                                     read, stop = m_stop] {
    const DbStopWhen stopping(*stop);
    read->rows = all_staff(db);
    // Why it failed, asked on the thread whose statement failed.
    if (!read->rows) read->failure = look_up_failure_text("员工", db);
  });
  // Queued to the window thread, and gone with the window: a window closed
  // meanwhile is never written.
  connect(worker, &QThread::finished, this, [this, read] {
    if (read->rows) {
      show_staff(*read->rows);
    } else {
      show_staff(std::vector<StaffMember>(m_staff));
      tell_look_up_failure(m_services.messages, read->failure);
    }
    emit staff_list_reloaded();
  });
  connect(worker, &QThread::finished, worker, &QObject::deleteLater);
  std::erase_if(m_workers, [](const QPointer<QThread>& w) { return w.isNull(); });
  m_workers.emplace_back(worker);
  worker->start();
  return worker;
}

void StaffListWindow::show_staff(std::vector<StaffMember> staff) {
  m_list->clear();
  m_staff = std::move(staff);
  for (const StaffMember& employee : m_staff) {
    auto* item = new QTreeWidgetItem(m_list);
    for (int i = 0; i < m_list->columnCount(); ++i)
      if (kStaffColumns[i].member) item->setText(i, qs(employee.*kStaffColumns[i].member));
    set_line_key(*item, employee.id);
  }
}

void StaffListWindow::open_staff_editor() {
  QTreeWidgetItem* item = m_list->currentItem();
  if (!item || !item->isSelected()) return;
  const StaffMember* chosen = employee_with_id(m_staff, line_key(*item));
  if (!chosen) return;
  StaffEditWindow editor(m_services, *chosen, this);
  if (m_services.opener.open_modal(editor) == QDialog::Accepted)
    reload_staff_list_in_background();
}

}  // namespace kasvel
