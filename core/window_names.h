#pragma once
// The names by which the core's own windows are opened. Each subsystem
// names its windows in a header of its own (goods_window_names.h, …), and
// no part names another subsystem's windows: a window that must open one
// asks for a part that app/ casts (WindowRegistry::add_alias).

#include <string_view>

namespace kasvel::window_names {

inline constexpr std::string_view kSettingsWindow = "SettingsWindow";
inline constexpr std::string_view kAboutWindow = "AboutWindow";
inline constexpr std::string_view kShortcutHelpWindow = "ShortcutHelpWindow";
inline constexpr std::string_view kUpdateNotesWindow = "UpdateNotesWindow";

}  // namespace kasvel::window_names
