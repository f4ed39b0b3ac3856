#include "online_windows.h"

#include "bind_card_window.h"
#include "consignee_window.h"
#include "crossborder_order_window.h"
#include "crossborder_panel.h"
#include "crossborder_payment.h"
#include "offline_qr_pay_window.h"
#include "parcel_tracking_window.h"
#include "payment_browser.h"
#include "payment_page_window.h"
#include "web_login_window.h"
#include "web_register_window.h"
#include "web_user_order.h"
#include "window_names.h"

namespace kasvel {
namespace {

// A page window pays the order of the window that opens it; without an
// order, or without a browser to show the page in, none is opened.
template <class PageWindow>
QDialog* make_payment_page(Services& services, QWidget* from) {
  auto* host = dynamic_cast<CrossBorderPaymentHost*>(from);
  if (!host) return nullptr;
  auto* window = new PageWindow(services, *host);
  if (window->has_browser()) return window;
  delete window;
  // The engine is set up as the program starts, when the shop's settings
  // name a payment page.
  services.messages.tell(payment_page_needs_restart_text(), kNoticeTitle, Icon::Warning);
  return nullptr;
}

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
  // The order works on the panel's cart: opened from anywhere else it is
  // not made.
  windows.add(std::string(window_names::kCrossBorderOrderWindow),
              [&services](QWidget* from) -> QDialog* {
                auto* panel = dynamic_cast<CrossBorderPanel*>(from);
                return panel ? new CrossBorderOrderWindow(services, *panel) : nullptr;
              });
  windows.add(std::string(window_names::kOfflineQrPayWindow), [&services](QWidget* from) {
    return new OfflineQrPayWindow(services, from);
  });
  windows.add(std::string(window_names::kParcelTrackingWindow),
              [&services](QWidget*) -> QDialog* { return new ParcelTrackingWindow(services); });
  windows.add(std::string(window_names::kAlipayPageWindow), [&services](QWidget* from) {
    return make_payment_page<AlipayPageWindow>(services, from);
  });
  windows.add(std::string(window_names::kWechatPageWindow), [&services](QWidget* from) {
    return make_payment_page<WechatPageWindow>(services, from);
  });
  register_web_user_windows(windows, services);
}

}  // namespace kasvel
