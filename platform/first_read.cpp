#include "first_read.h"

#include "event_pump.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace kasvel {

// Waits for its window's first Show, then runs its read from the event loop:
// by then the window has been laid out and its drawing is pending, which
// the pump lets through before the read begins.
class FirstRead : public QObject {
  Q_OBJECT

 public:
  FirstRead(QWidget& window, std::function<void()> read)
      : QObject(&window), m_window(window), m_read(std::move(read)) {
    window.installEventFilter(this);
  }

  void run() {
    if (!m_read) return;
    const std::function<void()> read = std::exchange(m_read, nullptr);
    m_window.removeEventFilter(this);
    pump_pending_input();
    // The read may close the window, and this with it: nothing of this is
    // touched afterwards.
    read();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &m_window && event->type() == QEvent::Show && m_read && !m_queued) {
      m_queued = true;
      QTimer::singleShot(0, this, [this] { run(); });
    }
    return false;
  }

 private:
  QWidget& m_window;
  std::function<void()> m_read;
  bool m_queued = false;
};

void read_once_shown(QWidget& window, std::function<void()> read) {
  new FirstRead(window, std::move(read));
}

void run_first_reads(QWidget& window) {
  if (!window.isVisible()) return;
  // Each read is found again after the one before: a read may close the
  // window (and its other reads with it).
  for (;;) {
    FirstRead* next = nullptr;
    for (FirstRead* f : window.findChildren<FirstRead*>(Qt::FindDirectChildrenOnly)) {
      next = f;
      break;
    }
    if (!next) return;
    // One run: it is pending no more, and is dropped once it has run.
    next->setParent(nullptr);
    std::unique_ptr<FirstRead> owned(next);
    owned->run();
  }
}

}  // namespace kasvel

#include "first_read.moc"
