#pragma once
// The two ways most windows are registered: made from the services alone,
// or from the services and the window they are opened from.

#include "services.h"
#include "window_registry.h"

#include <QDialog>
#include <QWidget>

#include <string>
#include <string_view>

namespace kasvel {

// `Window(services)`, wherever it is opened from.
template <typename Window>
void add_window(WindowRegistry& windows, Services& services, std::string_view name) {
  windows.add(std::string(name),
              [&services](QWidget*) -> QDialog* { return new Window(services); });
}

// `Window(services, from)` when opened from a `From`; from any other window
// it works on nothing and is not made.
template <typename Window, typename From>
void add_window_from(WindowRegistry& windows, Services& services, std::string_view name) {
  windows.add(std::string(name), [&services](QWidget* from) -> QDialog* {
    auto* source = dynamic_cast<From*>(from);
    return source ? new Window(services, *source) : nullptr;
  });
}

}  // namespace kasvel
