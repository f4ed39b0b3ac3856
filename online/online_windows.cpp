#include "online_windows.h"

#include "bind_card_window.h"
#include "consignee_window.h"
#include "crossborder_order_window.h"
#include "crossborder_panel.h"
#include "crossborder_payment.h"
#include "offline_qr_pay_window.h"
#include "online_window_names.h"
#include "parcel_tracking_window.h"
#include "payment_browser.h"
#include "payment_page_window.h"
#include "web_login_window.h"
#include "web_register_window.h"
#include "web_user_order.h"
#include "window_registration.h"

namespace kasvel {
namespace {

// A page window pays the order of the window that opens it; without an
// order, without an address of its page or without a browser to show the
// page in, none is opened.
template <class PageWindow>
QDialog* make_payment_page(Services& services, QWidget* from) {
  auto* host = dynamic_cast<CrossBorderPaymentHost*>(from);
  if (!host) return nullptr;
  if (const auto why =
          web_payment_page_unavailable(services.settings(), services.windows, PageWindow::kPage)) {
    services.messages.tell(*why, kNoticeTitle, Icon::Warning);
    return nullptr;
  }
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
void register_web_user_windows(WindowRegistry& windows, Services& services) {
  add_window_from<WebLoginWindow, WebUserOrder>(windows, services, online_names::kWebLoginWindow);
  add_window_from<WebRegisterWindow, WebUserOrder>(windows, services,
                                                   online_names::kWebRegisterWindow);
  add_window_from<BindCardWindow, WebLoginWindow>(windows, services, online_names::kBindCardWindow);
  add_window_from<RegisterConsigneeWindow, WebUserStep>(windows, services,
                                                        online_names::kRegisterConsigneeWindow);
  add_window_from<LoginConsigneeWindow, WebUserStep>(windows, services,
                                                     online_names::kLoginConsigneeWindow);
}

}  // namespace

void register_online_windows(WindowRegistry& windows, Services& services) {
  windows.add_panel(std::string(online_names::kCrossBorderPanel),
                    [&services](QWidget& till) { return new CrossBorderPanel(services, till); });
  // The order works on the panel's cart: opened from anywhere else it is
  // not made.
  add_window_from<CrossBorderOrderWindow, CrossBorderPanel>(windows, services,
                                                            online_names::kCrossBorderOrderWindow);
  windows.add(std::string(online_names::kOfflineQrPayWindow), [&services](QWidget* from) {
    return new OfflineQrPayWindow(services, from);
  });
  add_window<ParcelTrackingWindow>(windows, services, online_names::kParcelTrackingWindow);
  windows.add(std::string(online_names::kAlipayPageWindow), [&services](QWidget* from) {
    return make_payment_page<AlipayPageWindow>(services, from);
  });
  windows.add(std::string(online_names::kWechatPageWindow), [&services](QWidget* from) {
    return make_payment_page<WechatPageWindow>(services, from);
  });
  register_web_user_windows(windows, services);
  windows.add_menu_entries({
      {{"会员管理", 1, 60, "-其他"}, "快递100查询", opens(online_names::kParcelTrackingWindow)},
      // The order synchronisation the program does not have.
      {{"同步订单st", 1, 10}, "同步数据对接"},
      {{"同步订单st", 1, 20}, "同步查询接口"},
      // The panel's list menu "跨境购物窗" is filled by the panel itself
      // (take_list_menu).
  });
}

}  // namespace kasvel
