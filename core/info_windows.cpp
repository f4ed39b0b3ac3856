#include "info_windows.h"

#include "about_window.h"
#include "services.h"
#include "shortcut_help_window.h"
#include "update_notes_window.h"
#include "window_names.h"
#include "window_registration.h"

namespace kasvel {

void register_info_windows(WindowRegistry& windows, Services& services) {
  add_window<AboutWindow>(windows, services, window_names::kAboutWindow);
  add_window<UpdateNotesWindow>(windows, services, window_names::kUpdateNotesWindow);
  windows.add(std::string(window_names::kShortcutHelpWindow),
              [](QWidget*) -> QDialog* { return new ShortcutHelpWindow; });
}

}  // namespace kasvel
