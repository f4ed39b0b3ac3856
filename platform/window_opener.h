#pragma once
// Opening windows modally. The program runs a window's own event loop until
// it closes; tests use an opener that records the window and lets a scripted
// step drive it instead of blocking.

#include <QDialog>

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
// it active again, as a window manager would (the program's opener and its
// message boxes go through here).
int exec_and_return_focus(QDialog& window);

}  // namespace kasvel
