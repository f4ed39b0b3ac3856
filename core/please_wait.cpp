#include "please_wait.h"

#include "event_pump.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <mutex>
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

// The one thread that runs the work a window waits for, one piece at a
// time: a thread of its own, not the global pool, whose threads reports may
// all hold for minutes.
class WaitWorker {
 public:
  static WaitWorker& instance() {
    static WaitWorker worker;
    return worker;
  }
  ~WaitWorker() {
    {
      std::lock_guard lock(m_mutex);
      m_ending = true;
    }
    m_queued.notify_one();
    m_thread.join();
  }
  void run(std::function<void()> job) {
    {
      std::lock_guard lock(m_mutex);
      m_jobs.push_back(std::move(job));
    }
    m_queued.notify_one();
  }

 private:
  WaitWorker() : m_thread([this] { serve(); }) {}
  void serve() {
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_queued.wait(lock, [this] { return m_ending || !m_jobs.empty(); });
      if (m_jobs.empty()) return;
      std::function<void()> job = std::move(m_jobs.front());
      m_jobs.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_queued;
  std::deque<std::function<void()>> m_jobs;
  bool m_ending = false;
  std::thread m_thread;
};

// How long the window thread waits for the work before it serves messages:
// well below the notice's delay, so a quick sale costs no event loop.
constexpr int kQuietWaitMs = 50;
// How often the window thread then looks whether the work is done.
constexpr int kLookEveryMs = 10;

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

void PleaseWait::run_off_window_thread(const std::function<void()>& work) {
  struct Done {
    std::mutex mutex;
    std::condition_variable told;
    bool done = false;
  };
  const auto done = std::make_shared<Done>();
  WaitWorker::instance().run([done, &work] {
    work();
    std::lock_guard lock(done->mutex);
    done->done = true;
    done->told.notify_all();
  });
  const auto finished_within = [&done](std::chrono::milliseconds wait) {
    std::unique_lock lock(done->mutex);
    return done->told.wait_for(lock, wait, [&done] { return done->done; });
  };
  if (finished_within(std::chrono::milliseconds(kQuietWaitMs))) return;
  // Slow (the network): the windows are served meanwhile, and the work
  // looked at every few milliseconds, which a wait this long does not feel.
  QEventLoop loop;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (finished_within(std::chrono::milliseconds(0))) loop.quit();
  });
  look.start(kLookEveryMs);
  QTimer notice;
  notice.setSingleShot(true);
  QObject::connect(&notice, &QTimer::timeout, [this] { show_notice_now(m_notice); });
  // The outermost wait shows the notice, counted from its own start.
  if (m_outermost)
    notice.start(std::max<int>(0, m_notice.delay_ms() -
                                      static_cast<int>(now_ms() - m_watch->started_ms)));
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

PleaseWait::~PleaseWait() {
  if (!m_outermost) return;
  m_watch->active = false;
  for (auto& [db, previous] : m_hooked) db->set_statement_hook(std::move(previous));
  m_notice.m_waiting = false;
  m_notice.hide();
}

}  // namespace kasvel
