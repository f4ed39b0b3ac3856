#include "window_opener.h"

#include <QApplication>
#include <QPointer>

namespace kasvel {

int ExecOpener::open_modal(QDialog& window) { return exec_and_return_focus(window); }

int exec_and_return_focus(QDialog& window) {
  QPointer<QWidget> opener = QApplication::activeWindow();
  const int result = window.exec();
  // A window manager gives the keyboard back to the window below; a till
  // run without one (a kiosk) would be left with no active window, and its
  // hot keys, which act only on the active till, would stop.
  if (opener && opener->isVisible() && QApplication::activeWindow() != opener)
    opener->activateWindow();
  return result;
}

}  // namespace kasvel
