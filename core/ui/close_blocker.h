#pragma once
// Refuses to close a window while long work on it runs. Such work lets
// window messages through (pump_pending_input, the please-wait notice), and
// a close from the window manager arriving then would take the window's
// controls away under it. Keys and clicks, Esc among them, are held back by
// the message pump itself, so the close event is the only way left.
//
//   CloseBlocker blocker(*this);  // the window stays open for this scope

#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kasvel {

class CloseBlocker : public QObject {
 public:
  explicit CloseBlocker(QWidget& window) : m_window(&window) { window.installEventFilter(this); }
  ~CloseBlocker() override {
    if (m_window) m_window->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_window && event->type() == QEvent::Close) {
      event->ignore();
      return true;
    }
    return false;
  }

 private:
  QPointer<QWidget> m_window;
};

// A dialog whose work must finish before it goes: while `m_busy` is set (a
// ReentryGuard on it around the work), neither a close from the window
// manager nor done() (accept, reject, Esc) ends it.
class BusyDialog : public QDialog {
 public:
  using QDialog::QDialog;
  void done(int result) override {
    if (!m_busy) QDialog::done(result);
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (m_busy) {
      event->ignore();
      return;
    }
    QDialog::closeEvent(event);
  }

  bool m_busy = false;
};

}  // namespace kasvel
