#pragma once
// Opening windows modally. The program runs a window's own event loop until
// it closes; tests use an opener that records the window and lets a scripted
// step drive it instead of blocking.

#include <QDialog>
#include <QPointer>

namespace kasvel {

class WindowOpener {
 public:
  virtual ~WindowOpener() = default;
  // Shows `window` modally and returns when it has closed; the result is the
  // dialog's result code.
  virtual int open_modal(QDialog& window) = 0;
};

// The program's opener: the window's own event loop (QDialog::exec).
class ExecOpener : public WindowOpener {
 public:
  int open_modal(QDialog& window) override;
};

// Runs `window` with exec and then makes the window that was active before
// it active again, as a window manager would (the program's opener, its
// message boxes and its file dialogs go through here). The key that brought
// the window up and the one that closed it act on nothing below it
// (KeysEndWithWindow).
int exec_and_return_focus(QDialog& window);

// Gives the keyboard back, when it goes out of scope, to the window that was
// active when it was made (or to `fallback` when none was): a window manager
// would, but a till run without one (a kiosk) would be left with no active
// window, and its hot keys, which act only on the active till, would stop.
// Notices and progress windows that show and hide meanwhile take the
// keyboard on some desktops although they ask not to.
class KeepActiveWindow {
 public:
  explicit KeepActiveWindow(QWidget* fallback = nullptr);
  ~KeepActiveWindow();
  KeepActiveWindow(const KeepActiveWindow&) = delete;
  KeepActiveWindow& operator=(const KeepActiveWindow&) = delete;

 private:
  QPointer<QWidget> m_window;
};

}  // namespace kasvel
