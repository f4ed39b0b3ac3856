#pragma once
// Hot keys of the till, seen on every key press anywhere in the program.
//
// A desktop program on Linux gets no system-wide keyboard hook, so the
// program's own key presses are watched: the application object hands every
// key press to the hook once, before the focused widget gets it, and never
// swallows it. Keys are passed on as Windows virtual-key codes with the
// modifier pressed last (0 none, 16 Shift, 17 Ctrl, 18 Alt, 91 Windows key),
// which returns to 0 when any modifier is released or the program loses the
// keyboard to another program.

#include <QApplication>

#include <functional>

class QKeyEvent;

namespace kasvel {

using HotkeyCallback = std::function<void(int modifier, int virtual_key)>;

// Installs the callback; does nothing (false) while one is installed.
bool install_keyboard_hook(HotkeyCallback callback);
void remove_keyboard_hook();
bool keyboard_hook_installed();
int hotkey_modifier();

// The virtual-key code of a key press (0 for keys the hot keys do not know);
// digits of the number pad are not the digits of the main keyboard.
int virtual_key_of(const QKeyEvent& event);

// Feeds one key event to the hook; the application calls it, tests may too.
void keyboard_hook_proc(const QKeyEvent& event);
void reset_hotkey_modifier();

// The program's application object: passes key presses to the hook once each.
class KasvelApplication : public QApplication {
 public:
  KasvelApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace kasvel
