#pragma once
// The orders between two days the user picks, one row per order, with the
// figures of the range.

#include "sales_list_window.h"

#include <string>

class QDateEdit;

namespace kasvel {

class DateRangeSalesWindow : public SalesListWindow {
 public:
  explicit DateRangeSalesWindow(Services& services, QWidget* parent = nullptr);

  // Lists the orders from the start day to the end day, both whole.
  void query_range_sales();

  // The bounds the query uses ("2016-8-1"), made from the pickers.
  const std::string& range_start_text() const { return m_start_text; }
  const std::string& range_end_text() const { return m_end_text; }

 private:
  QDateEdit* m_start = nullptr;
  QDateEdit* m_end = nullptr;
  std::string m_start_text;
  std::string m_end_text;
};

}  // namespace kasvel
