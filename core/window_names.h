#pragma once
// The class names by which menus, buttons and hot keys open windows. Every
// name used to open a window is one of these.

#include <array>
#include <string_view>

namespace kasvel::window_names {

// Start-up and shared windows.
inline constexpr std::string_view kSettingsWindow = "SettingsWindow";
inline constexpr std::string_view kAboutWindow = "AboutWindow";
inline constexpr std::string_view kShortcutHelpWindow = "ShortcutHelpWindow";
inline constexpr std::string_view kUpdateNotesWindow = "UpdateNotesWindow";

// Checkout.
inline constexpr std::string_view kPaymentWindow = "PaymentWindow";
inline constexpr std::string_view kCustomsIdWindow = "CustomsIdWindow";

// Goods and inventory.
inline constexpr std::string_view kNewProductWindow = "NewProductWindow";
inline constexpr std::string_view kProductManagerWindow = "ProductManagerWindow";
inline constexpr std::string_view kProductEditWindow = "ProductEditWindow";
inline constexpr std::string_view kBarcodeExportWindow = "BarcodeExportWindow";
inline constexpr std::string_view kProductImportWindow = "ProductImportWindow";
inline constexpr std::string_view kProductExportWindow = "ProductExportWindow";
inline constexpr std::string_view kLabelPrintWindow = "LabelPrintWindow";

// Members and staff.
inline constexpr std::string_view kMemberServiceWindow = "MemberServiceWindow";
inline constexpr std::string_view kNewMemberWindow = "NewMemberWindow";
inline constexpr std::string_view kMemberClassWindow = "MemberClassWindow";
inline constexpr std::string_view kMemberManagerWindow = "MemberManagerWindow";
inline constexpr std::string_view kRechargeRecordsWindow = "RechargeRecordsWindow";
inline constexpr std::string_view kMemberPointsWindow = "MemberPointsWindow";
inline constexpr std::string_view kMemberImportWindow = "MemberImportWindow";
inline constexpr std::string_view kMemberPurchasesWindow = "MemberPurchasesWindow";
inline constexpr std::string_view kMemberOrderDetailWindow = "MemberOrderDetailWindow";
inline constexpr std::string_view kReminderListWindow = "ReminderListWindow";
inline constexpr std::string_view kReminderDateWindow = "ReminderDateWindow";
inline constexpr std::string_view kReminderDetailWindow = "ReminderDetailWindow";
inline constexpr std::string_view kNewStaffWindow = "NewStaffWindow";
inline constexpr std::string_view kStaffListWindow = "StaffListWindow";
inline constexpr std::string_view kStaffPerformanceWindow = "StaffPerformanceWindow";

// Sales reports and document printing.
inline constexpr std::string_view kTodaySalesWindow = "TodaySalesWindow";
inline constexpr std::string_view kDaySalesWindow = "DaySalesWindow";
inline constexpr std::string_view kSalesTotalsWindow = "SalesTotalsWindow";
inline constexpr std::string_view kDateRangeSalesWindow = "DateRangeSalesWindow";
inline constexpr std::string_view kSalesExportWindow = "SalesExportWindow";
inline constexpr std::string_view kProfitWindow = "ProfitWindow";
inline constexpr std::string_view kSalesOrderQueryWindow = "SalesOrderQueryWindow";
inline constexpr std::string_view kDeliveryNoteWindow = "DeliveryNoteWindow";
inline constexpr std::string_view kWaybillWindow = "WaybillWindow";

// Online shop.
inline constexpr std::string_view kParcelTrackingWindow = "ParcelTrackingWindow";
inline constexpr std::string_view kCrossBorderOrderWindow = "CrossBorderOrderWindow";
inline constexpr std::string_view kAlipayPageWindow = "AlipayPageWindow";
inline constexpr std::string_view kWechatPageWindow = "WechatPageWindow";
inline constexpr std::string_view kOfflineQrPayWindow = "OfflineQrPayWindow";
inline constexpr std::string_view kWebLoginWindow = "WebLoginWindow";
inline constexpr std::string_view kBindCardWindow = "BindCardWindow";
inline constexpr std::string_view kWebRegisterWindow = "WebRegisterWindow";
inline constexpr std::string_view kRegisterConsigneeWindow = "RegisterConsigneeWindow";
inline constexpr std::string_view kLoginConsigneeWindow = "LoginConsigneeWindow";
// The web shop's panel on the till (a panel, not a window: see
// WindowRegistry::make_panel).
inline constexpr std::string_view kCrossBorderPanel = "CrossBorderPanel";

// Windows that entries of the program name but that the program does not
// have (their entries would open nothing): none.
inline constexpr std::array<std::string_view, 0> kNotBuiltYet{};

}  // namespace kasvel::window_names
