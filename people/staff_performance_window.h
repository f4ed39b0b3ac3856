#pragma once
// The month's pay of one employee: the administrator picks the employee
// (base salary, hire date and job number come from the staff table), types
// attendance, performance, allowance, bonus and other deductions, sees the
// net pay at once and prints a salary sheet on the ticket printer. Nothing
// of it is stored.

#include "print_jobs.h"

#include <QDialog>

#include <array>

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

  // Fills the list with the id and name of every employee.
  void load_performance_staff_list();
  // The list's double click: the chosen employee's name, job number, base
  // salary and hire date; the typed pay items stay.
  void show_staff_salary_basis();
  // "编辑框1" = the sum of the six pay boxes.
  void update_net_pay();
  // The salary sheet, when ticket printing is on.
  void print_salary_sheet();
  void open_salary_sample();

 private:
  void create_controls();
  void show_example();
  TextBox* box(const char* name) const;

  Services& m_services;
  PrintUnit m_printer;
  QTreeWidget* m_list = nullptr;
  // Base salary, attendance, performance, allowance, bonus, other
  // deductions: the boxes the net pay adds up.
  std::array<TextBox*, 6> m_pay{};
  bool m_printing = false;
};

}  // namespace kasvel
