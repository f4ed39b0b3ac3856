#include "window_opener.h"

#include "keyboard_hook.h"

#include <QApplication>

namespace kasvel {

int ExecOpener::open_modal(QDialog& window) { return exec_and_return_focus(window); }

int exec_and_return_focus(QDialog& window) {
  KeepActiveWindow keep(window.parentWidget() ? window.parentWidget()->window() : nullptr);
  const KeysEndWithWindow keys(window);
  return window.exec();
}

KeepActiveWindow::KeepActiveWindow(QWidget* fallback) : m_window(QApplication::activeWindow()) {
  if (!m_window) m_window = fallback;
}

KeepActiveWindow::~KeepActiveWindow() {
  if (!m_window || !m_window->isVisible() || QApplication::activeWindow() == m_window) return;
  // A modal window that is still open keeps the keyboard: the window below
  // it gets it back when that one closes.
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && modal != m_window) return;
  m_window->activateWindow();
}

}  // namespace kasvel
