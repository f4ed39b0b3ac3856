/*
 * Registers each sales report window under its class name and adds the menu entries that open
 * them. Six windows go through add_window. The waybill window is made by a lambda that hands every
 * opening the same WaybillState. The menu entries point at windows by those same names, so each
 * name passed to opens must match one added above.
 */
#include "report_windows.h"

#include "date_range_sales_window.h"
#include "day_sales_window.h"
#include "profit_window.h"
#include "report_window_names.h"
#include "sales_export_window.h"
#include "sales_totals_window.h"
#include "services.h"
#include "today_sales_window.h"
#include "waybill_window.h"
#include "window_registration.h"

#include <memory>

namespace kasvel {

void register_report_windows(WindowRegistry& windows, Services& services) {
  add_window<TodaySalesWindow>(windows, services, report_names::kTodaySalesWindow);
  add_window<DaySalesWindow>(windows, services, report_names::kDaySalesWindow);
  add_window<SalesTotalsWindow>(windows, services, report_names::kSalesTotalsWindow);
  add_window<DateRangeSalesWindow>(windows, services, report_names::kDateRangeSalesWindow);
  add_window<ProfitWindow>(windows, services, report_names::kProfitWindow);
  add_window<SalesExportWindow>(windows, services, report_names::kSalesExportWindow);
  // The placed texts and the carrier picture live as long as the program,
  // not the window: closed and opened again, it shows them still.
  auto waybill = std::make_shared<WaybillState>();
  // The lambda holds services by reference, so the registry must not outlive the Services it was
  // given. It holds the shared state by value, which keeps that state alive as long as the
  // registry keeps this maker.
  windows.add(std::string(report_names::kWaybillWindow), [&services, waybill](QWidget*) -> QDialog* {
    return new WaybillWindow(services, *waybill);
  });
  namespace names = report_names;
  // The designated entries show that the fourth positional value is the administrator flag. The
  // ranking entry is hidden and has no action to run.
  windows.add_menu_entries({
      {{"销售查询", 1, 10, "-查询"}, "当日销售", opens(names::kTodaySalesWindow), true},
      {{"销售查询", 1, 20, "-查询"}, "查询指定销售", opens(names::kDaySalesWindow), true},
      {.at = {"销售查询", 1, 30, "-查询"},
       .caption = "销售总计",
       .does = opens(names::kSalesTotalsWindow),
       .administrator = true,
       .hidden = true},
      {{"销售查询", 1, 40, "-查询"}, "日期段查询", opens(names::kDateRangeSalesWindow), true},
      {{"销售查询", 1, 50, "-导出"}, "导出销售数据", opens(names::kSalesExportWindow), true},
      {{"销售查询", 2, 10}, "利润计算", opens(names::kProfitWindow), true},
      // A ranking the program does not have.
      {.at = {"销售查询", 2, 30}, .caption = "销售排行榜", .hidden = true},
      {{"A4打印管理", 2, 10}, "快递单打印", opens(names::kWaybillWindow)},
  });
}

}  // namespace kasvel
