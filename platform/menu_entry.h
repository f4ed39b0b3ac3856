#pragma once
// An entry of the till's menus, as a part of the program registers it with
// the window registry: each subsystem says which entries open its windows,
// where they stand and who may choose them, and the till builds its menus
// from what is registered without naming any entry itself.

#include <string>
#include <string_view>

namespace kasvel {

// Where an entry stands. The groups of a menu follow one another in the
// order of their numbers with a separator between two of them; the entries
// of a group follow in the order of their places. An entry of a submenu
// (captioned like "-管理") lies in it, and the submenu stands in its group
// where its first entry's place puts it.
struct MenuPlace {
  std::string menu;  // the menu's caption ("会员管理")
  int group = 0;
  int place = 0;
  std::string submenu = {};  // "" for an entry of the menu itself
};

// A step of the host's own (the till's holding of the cart). The host that
// builds the menus defines it and keeps one for each of its steps; an entry
// points at one, so that choosing the entry runs that step, reached through
// the pointer and never looked up by a name.
struct HostStep;

// What choosing an entry does.
enum class MenuAction {
  None,        // nothing: the program has no work behind the entry
  OpenWindow,  // opens the window of that name modally, from the host
  ShowWindow,  // shows the window of that name beside the host
  HostStep,    // runs the host's own step the entry points at
  Notice,      // tells the text as a short notice
};

struct MenuDoes {
  MenuAction action = MenuAction::None;
  std::string target = {};  // the window's name, or the notice
  const HostStep* step = nullptr;  // the host's step; none names no step
};

inline MenuDoes opens(std::string_view window) {
  return {MenuAction::OpenWindow, std::string(window)};
}
inline MenuDoes shows(std::string_view window) {
  return {MenuAction::ShowWindow, std::string(window)};
}
inline MenuDoes runs_host_step(const HostStep& step) { return {MenuAction::HostStep, {}, &step}; }
inline MenuDoes tells(std::string_view notice) { return {MenuAction::Notice, std::string(notice)}; }

struct MenuEntry {
  MenuPlace at;
  // The entry's name (its object name); a leading grave accent is not shown.
  std::string caption = {};
  MenuDoes does = {};
  // Only an administrator may choose it: the host's gate asks first.
  bool administrator = false;
  // The key shown beside the caption ("F6"). The key itself acts through the
  // host's hot keys, so that one press acts once.
  std::string shortcut = {};
  bool hidden = false;
  // The host gives its entry box the keyboard again once the window the
  // entry opened has closed.
  bool refocus_host = false;
};

}  // namespace kasvel
