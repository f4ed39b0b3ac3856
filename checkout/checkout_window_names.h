#pragma once
// The names by which the checkout's windows are opened, and the parts of
// other subsystems' windows they ask for (app/ says which window plays each).

#include <string_view>

namespace kasvel::checkout_names {

inline constexpr std::string_view kPaymentWindow = "PaymentWindow";
inline constexpr std::string_view kCustomsIdWindow = "CustomsIdWindow";

// Played by another subsystem's window.
// The payment window's reminder dates of the sale.
inline constexpr std::string_view kReminderDateWindow = "checkout:reminder dates";

}  // namespace kasvel::checkout_names
