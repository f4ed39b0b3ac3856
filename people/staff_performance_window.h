#pragma once
// The month's pay of one employee: the administrator picks the employee
// (base salary, hire date and job number come from the staff table), types
// attendance, performance, allowance, bonus and other deductions, sees the
// net pay at once and prints a salary sheet on the ticket printer. Nothing
// of it is stored.

#include "print_jobs.h"
#include "staff_accounts.h"
#include "staff_rules.h"

#include <QDialog>

#include <array>
#include <vector>

class QTreeWidget;

namespace kasvel {

struct Services;
class TextBox;

class StaffPerformanceWindow : public QDialog {
  Q_OBJECT

 public:
  // Staff: the employees of the database. Example: the filled-in example
  // SalarySampleWindow shows, without a database.
  enum class Content { Staff, Example };

  explicit StaffPerformanceWindow(Services& services, Content content = Content::Staff,
                                  QWidget* parent = nullptr);

  // Fills the list with the id and name of every employee, read apart from
  // the window thread (the window's first read, once it is on screen); a
  // read that fails is told and leaves the list as it was.
  void load_performance_staff_list();
  // The list's double click: the chosen employee's name, job number, base
  // salary and hire date; the typed pay items stay. When the employee
  // cannot be read, or is gone, the user is told and the sheet stays.
  void show_staff_salary_basis();
  // "编辑框1" = the sum of the six pay boxes.
  void update_net_pay();
  // The salary sheet, when ticket printing is on.
  void print_salary_sheet();
  void open_salary_sample();

 private:
  void create_controls();
  void show_example();
  // Writes the employee of m_employee into the boxes that show it.
  void show_sheet_employee();
  // The six pay items as typed, in the order of PayItems.
  PayItems pay_items() const;
  // The employees of the list, one line each with its id and name.
  void list_staff(std::vector<StaffMember> staff);

  Services& m_services;
  PrintUnit m_printer;
  QTreeWidget* m_list = nullptr;
  // The employees of the list's lines; each line keeps its employee's row
  // id as its line key.
  std::vector<StaffMember> m_staff;
  // The employee the sheet is for (the header's name, name, job number and
  // hire date) as read from the staff table, or the example's: the
  // read-only boxes only show it and the sheet prints it.
  SalarySheet m_employee;
  TextBox* m_salary = nullptr;       // "编辑框10"
  TextBox* m_hire_date = nullptr;    // "编辑框12"
  TextBox* m_name = nullptr;         // "编辑框11"
  TextBox* m_job_number = nullptr;   // "编辑框13"
  TextBox* m_attendance = nullptr;   // "编辑框14"
  TextBox* m_performance = nullptr;  // "编辑框6"
  TextBox* m_allowance = nullptr;    // "编辑框7"
  TextBox* m_bonus = nullptr;        // "编辑框8"
  TextBox* m_deductions = nullptr;   // "编辑框9"
  TextBox* m_net_pay = nullptr;      // "编辑框1"
  TextBox* m_sheet_name = nullptr;   // "编辑框2": shows m_employee.sheet_name
  TextBox* m_id = nullptr;           // "id": the employee's row id
  // Base salary, attendance, performance, allowance, bonus, other
  // deductions: the boxes the net pay adds up.
  std::array<TextBox*, 6> m_pay{};
  bool m_printing = false;
};

}  // namespace kasvel
