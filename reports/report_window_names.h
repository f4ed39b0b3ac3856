#pragma once
// The names by which the sales reports and the sale documents are opened.

#include <string_view>

namespace kasvel::report_names {

inline constexpr std::string_view kTodaySalesWindow = "TodaySalesWindow";
inline constexpr std::string_view kDaySalesWindow = "DaySalesWindow";
inline constexpr std::string_view kSalesTotalsWindow = "SalesTotalsWindow";
inline constexpr std::string_view kDateRangeSalesWindow = "DateRangeSalesWindow";
inline constexpr std::string_view kSalesExportWindow = "SalesExportWindow";
inline constexpr std::string_view kProfitWindow = "ProfitWindow";
inline constexpr std::string_view kWaybillWindow = "WaybillWindow";
// The sale documents (sale_documents/).
inline constexpr std::string_view kSalesOrderQueryWindow = "SalesOrderQueryWindow";
inline constexpr std::string_view kDeliveryNoteWindow = "DeliveryNoteWindow";

}  // namespace kasvel::report_names
