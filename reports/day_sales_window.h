#pragma once
// The orders of a day the user picks, one row per order, with the day's
// figures; exported to a workbook.

#include "sales_list_window.h"

class QDateEdit;
class QLineEdit;

namespace kasvel {

class DaySalesWindow : public SalesListWindow {
 public:
  explicit DaySalesWindow(Services& services, QWidget* parent = nullptr);

  // Lists the day of "编辑框3" afresh.
  void query_day_sales();

 private:
  // "编辑框3" := the picked day, month and day two digits wide (2016-08-01).
  void make_day_text();

  QDateEdit* m_picker = nullptr;
  QLineEdit* m_day = nullptr;
};

}  // namespace kasvel
