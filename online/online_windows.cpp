#include "online_windows.h"

#include "crossborder_panel.h"
#include "window_names.h"

namespace kasvel {

void register_online_windows(WindowRegistry& windows, Services& services) {
  windows.add_panel(std::string(window_names::kCrossBorderPanel),
                    [&services](QWidget& till) { return new CrossBorderPanel(services, till); });
}

}  // namespace kasvel
