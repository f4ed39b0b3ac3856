/*
 * Builds one employee's salary sheet and prints it on the small-ticket printer. The left list
 * holds employees read once the window is shown, or only the example employee. A double click
 * reads that employee again by row id and fills the header boxes and the base salary. The six pay
 * boxes, in m_pay order, make up pay_items. Any change to them recomputes the net pay through
 * net_pay, and printing builds a SalarySheet from m_employee and the same items. m_employee holds
 * the header values, and show_sheet_employee copies them into their boxes.
 */
#include "staff_performance_window.h"

#include "first_read.h"
#include "look_up_failure.h"
#include "qt_text.h"
#include "reentry_guard.h"
#include "salary_sample_window.h"
#include "services.h"
#include "staff_accounts.h"
#include "staff_form.h"
#include "staff_lines.h"
#include "staff_rules.h"
#include "text_box.h"
#include "ticket_layout.h"
#include "till_widgets.h"
#include "toast_window.h"
#include "window_parts.h"
#include "window_read.h"

#include <QLabel>
#include <QTreeWidget>

namespace kasvel {
namespace {

// One labelled box of the sheet: its caption, its object name, whether the user types into it, and
// the member that keeps it.
struct PayBox {
  const char* label;
  const char* box;
  bool typed;  // false: filled from the staff table or computed
  TextBox** kept;  // the window's member that keeps the box
};

}  // namespace

StaffPerformanceWindow::StaffPerformanceWindow(Services& services, Content content,
                                               QWidget* parent)
    : QDialog(parent), m_services(services), m_printer(services.printer) {
  setObjectName("StaffPerformanceWindow");
  setFixedSize(788, 346);
  setStyleSheet(kStaffWindowStyle);
  create_controls();
  // Before anyone is chosen the employee's boxes show "0", as the form has
  // them.
  m_employee.name = m_employee.job_number = m_employee.hire_date = "0";
  show_sheet_employee();
  set_shop_title(*this, m_services.settings(), "员工业绩(工资单打印)");
  // The example reads no database: its values are set at once, which lets SalarySampleWindow take
  // a picture of it straight after construction.
  if (content == Content::Example)
    show_example();
  else
    read_once_shown(*this, [this] { load_performance_staff_list(); });
}

void StaffPerformanceWindow::create_controls() {
  m_list = new QTreeWidget(this);
  m_list->setObjectName("超级列表框1");
  m_list->setGeometry(8, 8, 208, 312);
  m_list->setRootIsDecorated(false);
  m_list->setHeaderLabels({"ID", "姓名"});
  m_list->setColumnWidth(0, 70);
  m_list->setColumnWidth(1, 120);
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { show_staff_salary_basis(); });

  // Two columns of five, in the order of the sheet.
  const PayBox pay_boxes[] = {
      {"基本工资：", "编辑框10", true, &m_salary},
      {"入职时间：", "编辑框12", false, &m_hire_date},
      {"姓名：", "编辑框11", false, &m_name},
      {"工号：", "编辑框13", false, &m_job_number},
      {"考勤：", "编辑框14", true, &m_attendance},
      {"绩效：", "编辑框6", true, &m_performance},
      {"补贴：", "编辑框7", true, &m_allowance},
      {"奖金：", "编辑框8", true, &m_bonus},
      {"其他扣款：", "编辑框9", true, &m_deductions},
      {"实获工资：", "编辑框1", false, &m_net_pay},
  };
  for (std::size_t i = 0; i < std::size(pay_boxes); ++i) {
    const PayBox& p = pay_boxes[i];
    // The first five boxes go in the left column and the rest in the right. For example, i = 6
    // (补贴) gives x 512 and y 16 + 1 × 48 = 64.
    const int x = i < 5 ? 236 : 512;
    const int y = 16 + static_cast<int>(i % 5) * 48;
    make_till_label({}, QString::fromUtf8(p.label), this, {x, y, 96, 34});
    TextBox* b = make_till_box(QString::fromUtf8(p.box), this, {x + 96, y, 164, 34});
    b->set_text("0");
    // Name, job number, hire date and net pay come from the database or from the computation,
    // never from typing.
    b->setReadOnly(!p.typed);
    *p.kept = b;
  }
  // In the order of PayItems.
  m_pay = {m_salary, m_attendance, m_performance, m_allowance, m_bonus, m_deductions};
  // pay_items reads m_pay by index, so this order must match PayItems.
  for (TextBox* b : m_pay) connect(b, &TextBox::changed, this, [this] { update_net_pay(); });

  // The employee of the sheet: the name for its header and the row id.
  make_till_label({}, "员工：", this, {236, 284, 50, 28});
  m_sheet_name = make_till_box("编辑框2", this, {286, 284, 110, 28});
  m_sheet_name->setReadOnly(true);
  make_till_label({}, "ID：", this, {404, 284, 34, 28});
  m_id = make_till_box("id", this, {438, 284, 60, 28});
  m_id->setReadOnly(true);
  auto* sample = make_till_label("超级链接框1", "<a href=\"#\">查看示例</a>", this,
                                 {512, 284, 90, 28});
  connect(sample, &QLabel::linkActivated, this, [this] { open_salary_sample(); });
  connect(make_till_button("图形按钮15", "打印工资单", this, {612, 276, 164, 44}),
          &QPushButton::clicked, this, [this] { print_salary_sheet(); });
}

void StaffPerformanceWindow::show_example() {
  StaffMember example;
  example.id = "1";
  example.name = "admin";
  list_staff({example});
  m_employee.sheet_name = "admin";
  m_employee.name = "admin";
  m_employee.job_number = "100000";
  m_employee.hire_date = "1970-1-1";
  show_sheet_employee();
  const std::pair<TextBox*, const char*> values[] = {
      {m_id, "1"},          {m_salary, "3000"},       {m_attendance, "100"},
      {m_performance, "-30"}, {m_allowance, "200"}, {m_bonus, "0"},
      {m_deductions, "-23.34"}};
  for (const auto& [box, value] : values) box->set_text(value);
}

// Read on connections of its own while windows are served. A failure is told and leaves the list
// unchanged.
void StaffPerformanceWindow::load_performance_staff_list() {
  ReadConnections own(m_services.databases);
  StaffRows staff =
      read_apart(m_services, own, [&own] { return all_staff(own.store(), &own.rows); });
  if (!staff) {
    tell_look_up_failure(m_services.messages, "员工", own.store());
    return;
  }
  list_staff(std::move(*staff));
}

// The line key is the row id, so a double click finds the employee through m_staff rather than
// through the text shown.
void StaffPerformanceWindow::list_staff(std::vector<StaffMember> staff) {
  m_list->clear();
  m_staff = std::move(staff);
  for (const StaffMember& employee : m_staff) {
    auto* item = new QTreeWidgetItem(m_list);
    item->setText(0, qs(employee.id));
    item->setText(1, qs(employee.name));
    set_line_key(*item, employee.id);
  }
}

void StaffPerformanceWindow::show_staff_salary_basis() {
  QTreeWidgetItem* item = m_list->currentItem();
  if (!item) return;
  const StaffMember* listed = employee_with_id(m_staff, line_key(*item));
  if (!listed) return;
  // The employee as stored now: the list may be older than a raise.
  const DbHandle db = m_services.databases.store_db;
  const std::string id = listed->id;
  // read_waiting returns only when the fresh row has been read.
  const StaffLookup read = read_waiting(m_services, [&] { return staff_by_id(db, id); });
  // Not read, or gone meanwhile: the sheet keeps the employee it was for,
  // rather than another's name over this one's pay.
  if (read.found == Found::Failed) {
    tell_look_up_failure(m_services.messages, "员工", db);
    return;
  }
  if (read.found == Found::No) {
    m_services.toast.show("该员工已不存在！");
    return;
  }
  const StaffMember& staff = read.staff;
  m_id->set_text(staff.id);
  // The names come from the list line, while job number, hire date and salary come from the row
  // just read.
  m_employee.sheet_name = listed->name;
  m_employee.name = listed->name;
  m_employee.job_number = staff.job_number;
  m_employee.hire_date = staff.hire_date;
  show_sheet_employee();
  // Only the base salary is replaced; the other pay boxes keep what was typed for the previous
  // employee.
  m_salary->set_text(staff.salary);
}

void StaffPerformanceWindow::show_sheet_employee() {
  m_sheet_name->set_text(m_employee.sheet_name);
  m_name->set_text(m_employee.name);
  m_job_number->set_text(m_employee.job_number);
  m_hire_date->set_text(m_employee.hire_date);
}

PayItems StaffPerformanceWindow::pay_items() const {
  PayItems items;
  for (std::size_t i = 0; i < items.size(); ++i) items[i] = m_pay[i]->text_utf8();
  return items;
}

void StaffPerformanceWindow::update_net_pay() { m_net_pay->set_text(net_pay(pay_items())); }

void StaffPerformanceWindow::print_salary_sheet() {
  // A second click while a job is being sent is dropped.
  const ReentryGuard hold(m_printing);
  if (!hold) return;
  const ShopSettings settings = m_services.settings();
  // With ticket printing off, nothing is printed and nothing is told.
  if (!settings.ticket_printing_on()) return;
  // The header is the employee last chosen. The items are read from the boxes again, and the net
  // pay is computed anew rather than taken from m_net_pay.
  SalarySheet sheet = m_employee;
  sheet.shop_name = settings.shop_name();
  sheet.items = pay_items();
  sheet.net_pay = net_pay(sheet.items);
  // If the job fails to start or to end, the toast is shown; what print_lines returns is not
  // checked.
  bool printed = start_small_ticket_job(m_printer, settings);
  if (printed) {
    for (const std::string& line : salary_sheet_lines(sheet)) print_lines(m_printer, line);
    printed = end_print_job(m_printer);
  }
  if (!printed) m_services.toast.show("小票打印机未就绪，工资单没有打印！", 400);
}

void StaffPerformanceWindow::open_salary_sample() {
  SalarySampleWindow sample(m_services, this);
  m_services.opener.open_modal(sample);
}

}  // namespace kasvel
