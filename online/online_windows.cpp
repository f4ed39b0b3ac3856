#include "online_windows.h"

#include "crossborder_order_window.h"
#include "crossborder_panel.h"
#include "offline_qr_pay_window.h"
#include "parcel_tracking_window.h"
#include "window_names.h"

namespace kasvel {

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
}

}  // namespace kasvel
