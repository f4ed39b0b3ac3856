#pragma once
// What the till opens by its buttons, its logo and its hot keys. The windows
// of other subsystems are parts app/ casts (WindowRegistry::add_alias): the
// till names no window of theirs. Its menu entries are not here: every
// subsystem registers its own (WindowRegistry::add_menu_entries), the till
// its own pointing at their steps (CashierWindow::till_menu_entries).

#include "checkout_window_names.h"
#include "window_names.h"

#include <string_view>

namespace kasvel::till_windows {

using checkout_names::kCustomsIdWindow;
using checkout_names::kPaymentWindow;
using window_names::kAboutWindow;
using window_names::kSettingsWindow;
using window_names::kShortcutHelpWindow;

// Played by another subsystem's window.
// The member window: F2 and the member area's picture buttons.
inline constexpr std::string_view kMemberServiceWindow = "till:member";
// The new member's registration: the side bar's button.
inline constexpr std::string_view kNewMemberWindow = "till:new member";
// The sales order query: its button right of the cart.
inline constexpr std::string_view kSalesOrderQueryWindow = "till:sales order query";
// The single product's editor: its button right of the cart.
inline constexpr std::string_view kProductEditWindow = "till:product edit";
// The panel the side bar's toggle lays over the cart (a panel, not a
// window: WindowRegistry::make_panel).
inline constexpr std::string_view kCrossBorderPanel = "till:side-bar panel";

}  // namespace kasvel::till_windows
