#pragma once
// Today's orders, one row per order, with the day's figures; exported to a
// workbook and printed on the ticket printer.

#include "print_jobs.h"
#include "sales_list_window.h"

#include <string>

class QCheckBox;

namespace kasvel {

class TodaySalesWindow : public SalesListWindow {
 public:
  explicit TodaySalesWindow(Services& services, QWidget* parent = nullptr);

  // Lists the orders of the window's day, which "编辑框3" shows; the window
  // does it once, as soon as it is on screen.
  void list_todays_sales();

  // Two tickets, every order and then the figures alone; only while "打印销售
  // 产品数据" is ticked and ticket printing is on, else nothing at all.
  void print_today_sales();

 private:
  void print_ticket(const std::vector<std::string>& lines);

  std::string m_day;  // the day the window opened on, as the query takes it
  QCheckBox* m_print_products = nullptr;
  PrintUnit m_print_unit;
};

}  // namespace kasvel
