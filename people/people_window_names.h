/*
 * Gives each member, reminder and staff window one string_view name, which is the key that
 * windows.open takes; ReminderListWindow opens kReminderDetailWindow this way. For every
 * constructor in this document, the text equals the objectName that the window sets on itself.
 */
#pragma once
// The names by which the member and staff windows are opened.

#include <string_view>

namespace kasvel::people_names {

// inline lets every file that includes this header share a single definition of each constant.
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

}  // namespace kasvel::people_names
