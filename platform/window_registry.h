#pragma once
// The windows that menus, buttons and hot keys open, by class name, and the
// entries of the till's menus. The program fills the registry once at start;
// a name whose window is not registered opens nothing.

#include "menu_entry.h"

#include <QDialog>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kasvel {

class WindowOpener;

class WindowRegistry {
 public:
  // Makes a window. `from` is the window the request came from (the till,
  // the payment window, ...), nullptr when none; a window that works on
  // another one (a payment on the till's sale) finds it there.
  using Maker = std::function<QDialog*(QWidget* from)>;

  explicit WindowRegistry(WindowOpener& opener) : m_opener(opener) {}

  // Registering an empty maker removes the entry.
  void add(const std::string& name, Maker maker);
  // `name` stands for the window or panel registered as `target` at the time
  // it is asked for: a window asks for a part it needs played ("the till's
  // member window") and the program says which window plays it, so that the
  // asking subsystem names no window of another. The window made is named
  // as `target`. A window registered as `name` itself goes first.
  void add_alias(const std::string& name, const std::string& target);
  // Whether asking for `name` finds a window (through its alias too).
  bool has(std::string_view name) const;
  // The names of the registered windows, in order (aliases are not).
  std::vector<std::string> names() const;

  // Makes the window and runs it modally; it is deleted after it closes.
  // False when no window of that name is registered or none was made.
  bool open(std::string_view name, QWidget* from = nullptr);
  // Makes the window and shows it without blocking, owned by `owner`; when
  // the owner shows this window already, that one is raised instead.
  bool show(std::string_view name, QWidget* owner);
  // The windows of this name that `owner` shows now (through show()).
  std::vector<QDialog*> shown(std::string_view name, QWidget* owner) const;

  // Told every name asked for, registered or not (tests check that every
  // entry of the program names a window).
  std::function<void(const std::string& name)> on_request;

  // Panels that one subsystem lays into another's window (the web shop's
  // panel on the till), by name too, so that the host needs to know nothing
  // of the subsystem behind them. The maker makes the panel as a child of
  // `host`.
  using PanelMaker = std::function<QWidget*(QWidget& host)>;
  void add_panel(const std::string& name, PanelMaker maker);
  // Nullptr when no panel of that name is registered.
  QWidget* make_panel(std::string_view name, QWidget& host);
  bool has_panel(std::string_view name) const;

  // Entries of the till's menus. An entry of the same menu and caption as
  // one registered before replaces it.
  void add_menu_entries(const std::vector<MenuEntry>& entries);
  // The entries of the menu of this caption, in the order they stand in.
  std::vector<MenuEntry> menu_entries(std::string_view menu) const;

 private:
  QDialog* make(std::string_view name, QWidget* from);
  // The name registered for `name`: itself, or the target of its alias.
  std::string_view resolve(std::string_view name, bool panel) const;

  WindowOpener& m_opener;
  std::map<std::string, Maker, std::less<>> m_makers;
  std::map<std::string, PanelMaker, std::less<>> m_panel_makers;
  std::map<std::string, std::string, std::less<>> m_aliases;
  std::vector<MenuEntry> m_menu_entries;
};

}  // namespace kasvel
