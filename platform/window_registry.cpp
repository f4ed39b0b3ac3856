/*
 * Maps names to makers of dialogs and of panels, with aliases consulted only when the name itself
 * has no maker, and keeps the till's menu entries. open() and show() both go through make(), which
 * reports every request to on_request, resolves the alias and names the new window. open() runs
 * the window through the WindowOpener and deletes it afterwards. show() tags each window it makes
 * with the name asked for, so shown() can find it again and a second request raises it instead of
 * stacking a copy.
 */
#include "window_registry.h"

#include "window_opener.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace kasvel {

void WindowRegistry::add(const std::string& name, Maker maker) {
  if (maker)
    m_makers[name] = std::move(maker);
  else
    m_makers.erase(name);
}

void WindowRegistry::add_panel(const std::string& name, PanelMaker maker) {
  if (maker)
    m_panel_makers[name] = std::move(maker);
  else
    m_panel_makers.erase(name);
}

void WindowRegistry::add_alias(const std::string& name, const std::string& target) {
  m_aliases[name] = target;
}

// The alias is followed one step only, and its target is returned even when nothing is registered
// under it, so lookup then fails. The view points into the caller's name or into m_aliases.
std::string_view WindowRegistry::resolve(std::string_view name, bool panel) const {
  const bool registered =
      panel ? m_panel_makers.find(name) != m_panel_makers.end() : m_makers.find(name) != m_makers.end();
  if (registered) return name;
  auto alias = m_aliases.find(name);
  return alias == m_aliases.end() ? name : std::string_view(alias->second);
}

QWidget* WindowRegistry::make_panel(std::string_view name, QWidget& host) {
  auto it = m_panel_makers.find(resolve(name, true));
  return it == m_panel_makers.end() ? nullptr : it->second(host);
}

bool WindowRegistry::has_panel(std::string_view name) const {
  return m_panel_makers.find(resolve(name, true)) != m_panel_makers.end();
}

bool WindowRegistry::has(std::string_view name) const {
  return m_makers.find(resolve(name, false)) != m_makers.end();
}

void WindowRegistry::add_menu_entries(const std::vector<MenuEntry>& entries) {
  for (const MenuEntry& entry : entries) {
    // A replaced entry keeps the place of the one it replaces in the list, so its tie order in
    // menu_entries() stays the same.
    auto same = std::find_if(m_menu_entries.begin(), m_menu_entries.end(), [&](const MenuEntry& e) {
      return e.at.menu == entry.at.menu && e.caption == entry.caption;
    });
    if (same != m_menu_entries.end())
      *same = entry;
    else
      m_menu_entries.push_back(entry);
  }
}

std::vector<MenuEntry> WindowRegistry::menu_entries(std::string_view menu) const {
  std::vector<MenuEntry> entries;
  for (const MenuEntry& e : m_menu_entries)
    if (e.at.menu == menu) entries.push_back(e);
  // Stable sort: entries with equal (group, place) stay in registration order. For example,
  // (1,2)a, (0,5), (1,2)b sorts to (0,5), (1,2)a, (1,2)b.
  std::stable_sort(entries.begin(), entries.end(), [](const MenuEntry& a, const MenuEntry& b) {
    return std::pair(a.at.group, a.at.place) < std::pair(b.at.group, b.at.place);
  });
  return entries;
}

std::vector<std::string> WindowRegistry::names() const {
  std::vector<std::string> out;
  // std::map iterates in key order, so the names come out sorted.
  for (const auto& [name, maker] : m_makers) out.push_back(name);
  return out;
}

QDialog* WindowRegistry::make(std::string_view name, QWidget* from) {
  // Reports the name as asked, before alias resolution, even when it opens nothing.
  if (on_request) on_request(std::string(name));
  const std::string_view registered = resolve(name, false);
  auto it = m_makers.find(registered);
  if (it == m_makers.end()) return nullptr;
  QDialog* window = it->second(from);
  // A name the maker set is kept; otherwise the window takes the resolved name, which is the alias
  // target.
  if (window && window->objectName().isEmpty())
    window->setObjectName(
        QString::fromUtf8(registered.data(), static_cast<int>(registered.size())));
  return window;
}

bool WindowRegistry::open(std::string_view name, QWidget* from) {
  // The maker may ask something first (the import asks for its file): the
  // window asked from gets the keyboard back after all of it.
  KeepActiveWindow keep(from ? from->window() : nullptr);
  // The unique_ptr deletes the dialog once the modal run returns.
  std::unique_ptr<QDialog> window(make(name, from));
  if (!window) return false;
  m_opener.open_modal(*window);
  return true;
}

namespace {
constexpr const char* kShownAs = "kasvel_shown_as";
}  // namespace

std::vector<QDialog*> WindowRegistry::shown(std::string_view name, QWidget* owner) const {
  std::vector<QDialog*> windows;
  // With no owner nothing is found, so show() without an owner makes a new window on every call.
  if (!owner) return windows;
  const QString shown_as = QString::fromUtf8(name.data(), static_cast<int>(name.size()));
  for (QDialog* open : owner->findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly))
    if (open->isVisible() && open->property(kShownAs).toString() == shown_as)
      windows.push_back(open);
  return windows;
}

bool WindowRegistry::show(std::string_view name, QWidget* owner) {
  // The window of this name its owner shows already comes to the front: a
  // second press must not stack another copy on it.
  if (const std::vector<QDialog*> open = shown(name, owner); !open.empty()) {
    // make() is not reached on this path, so the request is reported here.
    if (on_request) on_request(std::string(name));
    open.front()->raise();
    return true;
  }
  QDialog* window = make(name, owner);
  if (!window) return false;
  // The tag holds the name as asked, not the resolved one, so shown() matches the same name that
  // was passed to show().
  window->setProperty(kShownAs, QString::fromUtf8(name.data(), static_cast<int>(name.size())));
  // setParent resets the window flags; without Qt::Dialog the window would become a child widget
  // drawn inside its owner.
  window->setParent(owner, window->windowFlags() | Qt::Dialog);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setModal(false);
  // Shown beside its owner, it leaves the keyboard there: the cashier keeps
  // selling, hot keys included, while it is open.
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->show();
  // Some desktops activate every window shown, whatever it asks: give the
  // keyboard back once the show has been handled.
  if (owner)
    QTimer::singleShot(0, owner, [owner = QPointer<QWidget>(owner)] {
      if (owner && !QApplication::activeModalWidget()) owner->window()->activateWindow();
    });
  return true;
}

}  // namespace kasvel
