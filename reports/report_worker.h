#pragma once
// Report work that reads a whole table runs on a thread of its own, on a
// connection of its own, so that the window shows at once and stays usable
// and the till's connection stays free; its result reaches the window on
// the window thread, and never a window that was closed meanwhile.

#include "database.h"
#include "look_up_failure.h"
#include "network_work_pool.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kasvel {

// Set when the window that asked for the work goes away: the work then
// gives up at its next step instead of reading on for nobody.
using StopFlag = std::shared_ptr<std::atomic<bool>>;
inline StopFlag make_stop_flag() { return std::make_shared<std::atomic<bool>>(false); }

// Runs `work` on a thread of the network work pool (network_work_pool.h)
// and hands what it returns to `deliver` on the window thread, unless
// `window` is gone by then. `work` touches no widget; `deliver` runs in the
// window's context.
//
// The work reads on a connection of its own to where the connection of
// `like` goes (the program's store connection): made here without a word
// to the server, opened by the work's first statement on the worker and
// closed there once the work is done. A sale or a look-up of the window
// thread then never waits for its connection behind a report that reads
// for seconds.
template <typename Result>
void run_report_worker(
    QObject* window, StopFlag stop, const DbSlot& like,
    std::function<Result(const DbHandle& db, const std::atomic<bool>& stop)> work,
    std::function<void(Result&)> deliver) {
  QPointer<QObject> guard(window);
  auto own = std::make_shared<DbHandle>(db_connection_like(like.get()));
  auto run = [guard, stop, own, work = std::move(work), deliver = std::move(deliver)]() {
    // A window that goes ends the work's waits on the network too: the
    // program does not wait out a dead link at its end for nobody.
    const DbStopWhen stopping(*stop);
    std::shared_ptr<Result> result;
    {
      // Let go here, on the worker: closing it talks to the server.
      const DbHandle db = std::exchange(*own, nullptr);
      result = std::make_shared<Result>(work(db, *stop));
    }
    if (*stop || !QCoreApplication::instance()) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, result, deliver] {
          // Checked on the window thread, where windows are destroyed.
          if (guard) deliver(*result);
        },
        Qt::QueuedConnection);
  };
  network_work_pool().start(std::move(run));
}

// What a report read on a worker hands its window: the list, or, when the
// database did not answer, the text that tells it as the till tells a
// look-up (look_up_failure.h), never an empty list. The text is made on
// the worker as the read fails, from the worker's own connection, which
// is closed by the time the window has the result.
template <typename List>
struct ReportRead {
  std::optional<List> list;
  std::string failure;  // when there is no list
};

// Run on the worker right after the read of `what` ("销售记录") on `db`.
template <typename List>
ReportRead<List> report_read(std::optional<List> list, std::string_view what, const DbHandle& db) {
  ReportRead<List> read{std::move(list), {}};
  if (!read.list) read.failure = look_up_failure_text(what, db);
  return read;
}

}  // namespace kasvel
