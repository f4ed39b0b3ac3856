#include "online_windows.h"

#include "bind_card_window.h"
#include "consignee_window.h"
#include "crossborder_panel.h"
#include "web_login_window.h"
#include "web_register_window.h"
#include "web_user_order.h"
#include "window_names.h"

namespace kasvel {
namespace {

// The web-user windows work on the order or the step they were opened
// from; asked from anywhere else they make no window.
template <typename Window, typename From>
WindowRegistry::Maker made_from(Services& services) {
  return [&services](QWidget* from) -> QDialog* {
    auto* source = dynamic_cast<From*>(from);
    return source ? new Window(services, *source) : nullptr;
  };
}

void register_web_user_windows(WindowRegistry& windows, Services& services) {
  windows.add(std::string(window_names::kWebLoginWindow),
              made_from<WebLoginWindow, WebUserOrder>(services));
  windows.add(std::string(window_names::kWebRegisterWindow),
              made_from<WebRegisterWindow, WebUserOrder>(services));
  windows.add(std::string(window_names::kBindCardWindow),
              made_from<BindCardWindow, WebLoginWindow>(services));
  windows.add(std::string(window_names::kRegisterConsigneeWindow),
              made_from<RegisterConsigneeWindow, WebUserStep>(services));
  windows.add(std::string(window_names::kLoginConsigneeWindow),
              made_from<LoginConsigneeWindow, WebUserStep>(services));
}

}  // namespace

void register_online_windows(WindowRegistry& windows, Services& services) {
  windows.add_panel(std::string(window_names::kCrossBorderPanel),
                    [&services](QWidget& till) { return new CrossBorderPanel(services, till); });
  register_web_user_windows(windows, services);
}

}  // namespace kasvel
