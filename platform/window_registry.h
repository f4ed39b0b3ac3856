#pragma once
// The windows that menus, buttons and hot keys open, by class name. The
// program fills the registry once at start; an entry whose window is not
// registered opens nothing.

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
  bool has(std::string_view name) const;
  // The names of the registered windows, in order.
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

 private:
  QDialog* make(std::string_view name, QWidget* from);

  WindowOpener& m_opener;
  std::map<std::string, Maker, std::less<>> m_makers;
  std::map<std::string, PanelMaker, std::less<>> m_panel_makers;
};

}  // namespace kasvel
