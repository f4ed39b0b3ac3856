#include "please_wait.h"

#include "event_pump.h"

#include <QElapsedTimer>

#include <chrono>
#include <future>
#include <thread>

namespace kasvel {
namespace {

std::int64_t now_ms() {
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return clock.elapsed();
}

void show_notice_now(WaitNotice& notice) {
  if (notice.shown()) return;
  notice.show();
  // The work goes on without serving messages: paint the notice now.
  pump_pending_input();
}

// How long a statement waits on the network before the window thread
// serves messages, and then between two rounds of them: the cashier sees
// nothing of a wait this short, and a sale stored at once costs nothing.
constexpr auto kServeEvery = std::chrono::milliseconds(40);

}  // namespace

struct PleaseWait::Watch {
  WaitNotice& notice;
  std::thread::id thread = std::this_thread::get_id();
  std::int64_t started_ms = now_ms();
  bool active = true;  // read and written on `thread` only

  void show_when_slow() {
    if (now_ms() - started_ms >= notice.delay_ms()) show_notice_now(notice);
  }
};

PleaseWait::PleaseWait(WaitNotice& notice, Databases& databases, Show when) : m_notice(notice) {
  if (!m_notice.m_waiting) {
    m_notice.m_waiting = true;
    m_outermost = true;
    m_watch = std::make_shared<Watch>(Watch{notice});
    auto hook = [watch = m_watch] {
      if (std::this_thread::get_id() == watch->thread && watch->active) watch->show_when_slow();
    };
    for (DbSlot* slot : {&databases.store_db, &databases.lookup_db, &databases.spare_db,
                         &databases.shop_db}) {
      DbHandle db = slot->get();
      if (!db) continue;
      bool seen = false;
      for (const auto& hooked : m_hooked) seen = seen || hooked.first == db;
      if (seen) continue;
      StatementHook previous = db->set_statement_hook(hook);
      m_hooked.emplace_back(std::move(db), std::move(previous));
    }
  }
  if (when == Show::AtOnce)
    show_notice_now(m_notice);
  else if (m_outermost)
    m_watch->show_when_slow();
}

void PleaseWait::run_serving_windows(const std::function<void()>& work) {
  const DbWaitServing serving(
      [this] {
        // The outermost wait shows the notice, counted from its own start.
        if (m_outermost) m_watch->show_when_slow();
        pump_pending_input();
      },
      kServeEvery);
  work();
}

void PleaseWait::run_apart(const std::function<void()>& work,
                           const std::function<std::string()>& progress) {
  const DbCarriedLimits limits = db_carried_limits();
  std::future<void> done = std::async(std::launch::async, [&work, limits] {
    const DbTimeLimit carried(limits);
    work();
  });
  std::string shown;
  const auto serve = [&] {
    if (m_outermost) m_watch->show_when_slow();
    if (progress && m_notice.shown()) {
      if (std::string now = progress(); now != shown) m_notice.show_progress(shown = std::move(now));
    }
    pump_pending_input();
  };
  {
    // A statement this thread's windows send meanwhile is served as in any
    // other wait; the wait itself is one of the window thread's.
    const DbWaitServing serving(serve, kServeEvery);
    db_window_wait_begins();
    while (done.wait_for(kServeEvery) != std::future_status::ready) serve();
  }
  if (!shown.empty()) m_notice.show_progress({});
  done.get();
}

PleaseWait::~PleaseWait() {
  if (!m_outermost) return;
  m_watch->active = false;
  for (auto& [db, previous] : m_hooked) db->set_statement_hook(std::move(previous));
  m_notice.m_waiting = false;
  m_notice.hide();
}

}  // namespace kasvel
