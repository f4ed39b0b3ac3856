#include "info_windows.h"

#include "about_window.h"
#include "services.h"
#include "shortcut_help_window.h"
#include "update_notes_window.h"
#include "window_names.h"

namespace kasvel {

void register_info_windows(WindowRegistry& windows, Services& services) {
  windows.add(std::string(window_names::kAboutWindow),
              [&services](QWidget*) -> QDialog* { return new AboutWindow(services); });
  windows.add(std::string(window_names::kUpdateNotesWindow),
              [&services](QWidget*) -> QDialog* { return new UpdateNotesWindow(services); });
  windows.add(std::string(window_names::kShortcutHelpWindow),
              [](QWidget*) -> QDialog* { return new ShortcutHelpWindow; });
}

}  // namespace kasvel
