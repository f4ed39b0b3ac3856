#pragma once
// Makers of the sales report windows, by their class names (report_window_names.h).

namespace kasvel {

struct Services;
class WindowRegistry;

// Adds TodaySalesWindow, DaySalesWindow, SalesTotalsWindow,
// DateRangeSalesWindow, ProfitWindow, SalesExportWindow and WaybillWindow.
void register_report_windows(WindowRegistry& windows, Services& services);

}  // namespace kasvel
