#pragma once
// The names by which the web shop's windows and its panel are opened.

#include <string_view>

namespace kasvel::online_names {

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
// The cross-border panel the till lays over its cart (a panel, not a
// window: WindowRegistry::make_panel).
inline constexpr std::string_view kCrossBorderPanel = "CrossBorderPanel";

}  // namespace kasvel::online_names
