#pragma once
// Report work that reads a whole table runs on a thread of its own, so that
// the window shows at once and stays usable; its result reaches the window
// on the window thread, and never a window that was closed meanwhile.

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

namespace kasvel {

// Set when the window that asked for the work goes away: the work then
// gives up at its next step instead of reading on for nobody.
using StopFlag = std::shared_ptr<std::atomic<bool>>;
inline StopFlag make_stop_flag() { return std::make_shared<std::atomic<bool>>(false); }

// Runs `work` on a pooled thread and hands what it returns to `deliver` on
// the window thread, unless `window` is gone by then. `work` touches no
// widget; `deliver` runs in the window's context.
template <typename Result>
void run_report_worker(QObject* window, StopFlag stop,
                       std::function<Result(const std::atomic<bool>& stop)> work,
                       std::function<void(Result&)> deliver) {
  QPointer<QObject> guard(window);
  auto run = [guard, stop, work = std::move(work), deliver = std::move(deliver)]() {
    auto result = std::make_shared<Result>(work(*stop));
    if (*stop || !QCoreApplication::instance()) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, result, deliver] {
          // Checked on the window thread, where windows are destroyed.
          if (guard) deliver(*result);
        },
        Qt::QueuedConnection);
  };
  QThreadPool::globalInstance()->start(std::move(run));
}

}  // namespace kasvel
