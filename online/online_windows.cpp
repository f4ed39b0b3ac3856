#include "online_windows.h"

#include "crossborder_panel.h"
#include "parcel_tracking_window.h"
#include "window_names.h"

namespace kasvel {

void register_online_windows(WindowRegistry& windows, Services& services) {
  windows.add_panel(std::string(window_names::kCrossBorderPanel),
                    [&services](QWidget& till) { return new CrossBorderPanel(services, till); });
  windows.add(std::string(window_names::kParcelTrackingWindow),
              [&services](QWidget*) -> QDialog* { return new ParcelTrackingWindow(services); });
}

}  // namespace kasvel
