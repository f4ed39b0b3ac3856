#pragma once
// The about, update-notes and shortcut-help windows, opened by name.

namespace kasvel {

class WindowRegistry;
struct Services;

void register_info_windows(WindowRegistry& windows, Services& services);

}  // namespace kasvel
