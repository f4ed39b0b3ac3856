#pragma once
// Every order ever sold, one row per order, with the figures of all time.
// The whole sales table is read, once the window is on screen, on a thread
// and a connection of its own: the window shows at once with an empty
// list, stays usable, and is filled when the reading ends, or tells that
// the table could not be read.

#include "report_worker.h"
#include "sales_list_window.h"

namespace kasvel {

class SalesTotalsWindow : public SalesListWindow {
  Q_OBJECT

 public:
  explicit SalesTotalsWindow(Services& services, QWidget* parent = nullptr);
  ~SalesTotalsWindow() override;

 signals:
  // The list, the boxes and the labels are filled.
  void sales_totals_shown();

 private:
  void compute_sales_totals();
  void show_sales_totals(ReportRead<SalesList>& read);

  StopFlag m_stop = make_stop_flag();
};

}  // namespace kasvel
