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
  namespace names = window_names;
  windows.add_menu_entries({
      // Beside the till, which goes on taking its hot keys.
      {{"系统设置", 1, 20}, "帮助", shows(names::kShortcutHelpWindow)},
      // The cashier goes on scanning once the about window is closed.
      {.at = {"系统设置", 1, 30},
       .caption = "关于",
       .does = opens(names::kAboutWindow),
       .refocus_host = true},
      {{"系统设置", 1, 40}, "更新内容", opens(names::kUpdateNotesWindow)},
  });
}

}  // namespace kasvel
