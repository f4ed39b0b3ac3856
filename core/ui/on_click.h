#pragma once
// Wiring a window's buttons by their control names.

#include <QPushButton>
#include <QString>

#include <initializer_list>

namespace kasvel {

// Connects the clicks of the button `name` inside `window` to `handler`,
// which runs in the window's context; a name the window has no button of
// connects nothing.
template <typename Handler>
void on_click(QWidget* window, const char* name, Handler handler) {
  if (auto* button = window->findChild<QPushButton*>(QString::fromUtf8(name)))
    QObject::connect(button, &QPushButton::clicked, window, handler);
}

// The same handler for several buttons: a button and the picture button
// drawn over it do one thing.
template <typename Handler>
void on_click(QWidget* window, std::initializer_list<const char*> names, Handler handler) {
  for (const char* name : names) on_click(window, name, handler);
}

}  // namespace kasvel
