#pragma once
// The orders of a day the user picks, one row per order, with the day's
// figures; exported to a workbook.

#include "sales_list_window.h"

#include <string>

class QDateEdit;
class QLineEdit;

namespace kasvel {

class DaySalesWindow : public SalesListWindow {
 public:
  explicit DaySalesWindow(Services& services, QWidget* parent = nullptr);

  // Lists the picked day afresh.
  void query_day_sales();

 private:
  // The picked day, month and day two digits wide (2016-08-01).
  std::string picked_day() const;
  // "编辑框3", hidden, shows the picked day; nothing reads it.
  void make_day_text();

  QDateEdit* m_picker = nullptr;
  QLineEdit* m_day = nullptr;
};

}  // namespace kasvel
