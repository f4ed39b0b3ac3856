#pragma once
// Opening windows modally. The program runs a window's own event loop until
// it closes; tests install an opener that records the window and lets a
// scripted step drive it instead of blocking.

#include <QDialog>

#include <functional>

namespace kasvel {

class WindowOpener {
 public:
  virtual ~WindowOpener() = default;
  // Shows `window` modally and returns when it has closed; the result is the
  // dialog's result code.
  virtual int open_modal(QDialog& window) = 0;
};

// The program's opener: QDialog::exec unless a test installed another.
WindowOpener& window_opener();
void set_window_opener(WindowOpener* opener);  // nullptr restores exec

// Shorthand for window_opener().open_modal(window).
inline int open_modal(QDialog& window) { return window_opener().open_modal(window); }

}  // namespace kasvel
