#include "report_windows.h"

#include "date_range_sales_window.h"
#include "day_sales_window.h"
#include "profit_window.h"
#include "sales_export_window.h"
#include "sales_totals_window.h"
#include "services.h"
#include "today_sales_window.h"
#include "waybill_window.h"
#include "window_names.h"
#include "window_registration.h"

#include <memory>

namespace kasvel {

void register_report_windows(WindowRegistry& windows, Services& services) {
  add_window<TodaySalesWindow>(windows, services, window_names::kTodaySalesWindow);
  add_window<DaySalesWindow>(windows, services, window_names::kDaySalesWindow);
  add_window<SalesTotalsWindow>(windows, services, window_names::kSalesTotalsWindow);
  add_window<DateRangeSalesWindow>(windows, services, window_names::kDateRangeSalesWindow);
  add_window<ProfitWindow>(windows, services, window_names::kProfitWindow);
  add_window<SalesExportWindow>(windows, services, window_names::kSalesExportWindow);
  // The placed texts and the carrier picture live as long as the program,
  // not the window: closed and opened again, it shows them still.
  auto waybill = std::make_shared<WaybillState>();
  windows.add(std::string(window_names::kWaybillWindow), [&services, waybill](QWidget*) -> QDialog* {
    return new WaybillWindow(services, *waybill);
  });
}

}  // namespace kasvel
