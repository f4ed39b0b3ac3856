#include "please_wait.h"

#include "event_pump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>
#include <utility>
#include <vector>

namespace kasvel {
namespace {

std::int64_t now_ms() {
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return clock.elapsed();
}

// How long a statement waits on the network before the window thread
// serves messages, and then between two rounds of them: the cashier sees
// nothing of a wait this short, and a sale stored at once costs nothing.
constexpr auto kServeEvery = std::chrono::milliseconds(40);

// Windows are shown and served on the window thread only: a wait elsewhere
// watches none and is waited for plainly.
bool runs_on_window_thread() {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

}  // namespace

// Watches the program's top-level windows while a wait or a read holds the
// notice: each window that shows meanwhile is numbered as it comes, and is
// over the notice, which steps aside for it, until it hides or goes, while
// no newer hold runs. The notice's own window is not watched, nor a tool
// tip (it comes and goes with the mouse). An application-wide event
// filter, installed only while the notice is held, sees every window
// however it is opened.
class WindowsOverTheNotice : public QObject {
 public:
  explicit WindowsOverTheNotice(WaitNotice& notice) : m_notice(notice) {}
  ~WindowsOverTheNotice() override { stop(); }

  // Whether a window that came after `hold` began is up.
  bool any_since(std::uint64_t hold) const {
    return std::any_of(m_over.begin(), m_over.end(),
                       [hold](const Over& over) { return over.number > hold; });
  }

  void start() {
    if (!m_watching) QCoreApplication::instance()->installEventFilter(this);
    m_watching = true;
  }
  // Nothing is shown or hidden here: the notice decides.
  void stop() {
    for (const Over& over : m_over) disconnect(over.gone);
    m_over.clear();
    if (auto* app = QCoreApplication::instance(); app && m_watching) app->removeEventFilter(this);
    m_watching = false;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow() || window->windowType() == Qt::ToolTip ||
        watched == m_notice.own_window())
      return false;
    if (type == QEvent::Show)
      came(window);
    else
      went(window);
    return false;
  }

 private:
  struct Over {
    const QObject* window;  // a key only: it may be gone
    std::uint64_t number;
    QMetaObject::Connection gone;
  };

  void came(QWidget* window) {
    if (listed(window) != m_over.end()) return;
    const bool was_covered = m_notice.covered();
    // A window destroyed while shown may never say it hid.
    const QObject* key = window;
    const QMetaObject::Connection gone =
        connect(window, &QObject::destroyed, this, [this, key] { went(key); });
    m_over.push_back({key, ++m_notice.m_last_number, gone});
    m_notice.cover_changed(was_covered);
  }

  void went(const QObject* window) {
    const auto it = listed(window);
    if (it == m_over.end()) return;
    const bool was_covered = m_notice.covered();
    disconnect(it->gone);
    m_over.erase(it);
    m_notice.cover_changed(was_covered);
  }

  std::vector<Over>::iterator listed(const QObject* window) {
    return std::find_if(m_over.begin(), m_over.end(),
                        [window](const Over& over) { return over.window == window; });
  }

  WaitNotice& m_notice;
  std::vector<Over> m_over;
  bool m_watching = false;
};

WaitNotice::WaitNotice() = default;
WaitNotice::~WaitNotice() = default;

std::uint64_t WaitNotice::hold_begins() {
  const std::uint64_t hold = ++m_last_number;
  m_holds.push_back(hold);
  if (runs_on_window_thread()) {
    if (!m_windows) m_windows = std::make_unique<WindowsOverTheNotice>(*this);
    m_windows->start();
  }
  // The windows up now are below the notice from here on, but it comes
  // over them only when this hold asks for it (after its delay): an older
  // hold's wish to have it back waits for this one, which may end first.
  return hold;
}

void WaitNotice::hold_ends(std::uint64_t hold) {
  const bool was_covered = covered();
  std::erase(m_holds, hold);
  if (held())
    cover_changed(was_covered);
  else
    take_down();
}

bool WaitNotice::covered() const {
  return m_boxes > 0 || (m_windows && held() && m_windows->any_since(m_holds.back()));
}

void WaitNotice::cover_changed(bool was_covered) {
  const bool now_covered = covered();
  if (now_covered && !was_covered && shown()) {
    m_wanted_back = true;
    hide();
    return;
  }
  if (now_covered || !was_covered || !m_wanted_back) return;
  m_wanted_back = false;
  // Painted at the window thread's next turn of its event loop: nothing is
  // served here, where the caller may be in a worker's result or in the
  // middle of a window's showing.
  if (held()) show();
}

void WaitNotice::bring_up(Paint paint) {
  if (covered()) {
    m_wanted_back = true;
    return;
  }
  m_wanted_back = false;
  if (shown()) return;
  show();
  if (paint == Paint::AtOnce) pump_pending_input();
}

void WaitNotice::take_down() {
  m_wanted_back = false;
  if (m_windows && runs_on_window_thread()) m_windows->stop();
  hide();
}

struct PleaseWait::Watch {
  WaitNotice& notice;
  std::thread::id thread = std::this_thread::get_id();
  std::int64_t started_ms = now_ms();
  bool active = true;  // read and written on `thread` only

  void show_when_slow() {
    if (now_ms() - started_ms >= notice.delay_ms()) notice.bring_up(WaitNotice::Paint::AtOnce);
  }
};

PleaseWait::PleaseWait(WaitNotice& notice, Databases& databases, Show when) : m_notice(notice) {
  if (!m_notice.m_waiting) {
    m_notice.m_waiting = true;
    m_outermost = true;
    m_hold = m_notice.hold_begins();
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
    m_notice.bring_up(WaitNotice::Paint::AtOnce);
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
  const bool window_thread = runs_on_window_thread();
  // The window thread waits in an event loop of its own, which the work
  // ends the moment it is done: every event is handled as it comes (a
  // paint, a timer, a question from outside the program about a window),
  // not at the next round of a poll.
  QEventLoop loop;
  std::future<void> done = std::async(std::launch::async, [&work, &loop, limits, window_thread] {
    struct WakeTheWaiter {
      QEventLoop& loop;
      bool should_post;  // the waiter is in its event loop, to be ended
      ~WakeTheWaiter() {
        if (should_post) QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
      }
    } wake{loop, window_thread};
    const DbTimeLimit carried(limits);
    work();
  });
  std::string shown;
  // The notice once the wait is noticeable, and how far the work has got.
  const auto tell = [&] {
    if (m_outermost) m_watch->show_when_slow();
    if (progress && m_notice.shown()) {
      if (std::string now = progress(); now != shown) m_notice.show_progress(shown = std::move(now));
    }
  };
  const auto serve = [&] {
    tell();
    pump_pending_input();
  };
  {
    // A statement this thread's windows send meanwhile is served as in any
    // other wait; the wait itself is one of the window thread's.
    const DbWaitServing serving(serve, kServeEvery);
    db_window_wait_begins();
    if (window_thread) {
      QTimer ticks;
      QObject::connect(&ticks, &QTimer::timeout, tell);
      ticks.start(kServeEvery);
      // User input stays queued for after the wait, as in every wait.
      loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Not the window thread, or its loops told to end (the program
    // closing): the work is waited for a round at a time.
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
  // A worker's read still out keeps it up.
  m_notice.hold_ends(m_hold);
}

NoticeForRead::NoticeForRead(WaitNotice& notice, PleaseWait::Show when)
    : m_notice(notice), m_hold(notice.hold_begins()) {
  if (when == PleaseWait::Show::AtOnce) {
    m_notice.bring_up(WaitNotice::Paint::AtOnce);
    return;
  }
  // A read answered within the delay shows nothing. Once shown, the notice
  // is painted by the event loop the window thread is in: it serves no
  // events here, where the read's result could come and let this go while
  // its timer is still in its signal.
  m_delay = std::make_unique<QTimer>();
  m_delay->setSingleShot(true);
  QObject::connect(m_delay.get(), &QTimer::timeout, [&notice] { notice.bring_up(); });
  m_delay->start(m_notice.delay_ms());
}

NoticeForRead::~NoticeForRead() {
  m_delay.reset();
  m_notice.hold_ends(m_hold);
}

// Made as a box comes up, gone once it has closed: the notice is down
// meanwhile, and comes back after the last box (and window) if it is still
// wanted.
class BoxesOverTheNotice::NoticeAside {
 public:
  explicit NoticeAside(WaitNotice& notice) : m_notice(notice) {
    const bool was_covered = m_notice.covered();
    ++m_notice.m_boxes;
    m_notice.cover_changed(was_covered);
  }
  ~NoticeAside() {
    const bool was_covered = m_notice.covered();
    --m_notice.m_boxes;
    m_notice.cover_changed(was_covered);
  }
  NoticeAside(const NoticeAside&) = delete;
  NoticeAside& operator=(const NoticeAside&) = delete;

 private:
  WaitNotice& m_notice;
};

int BoxesOverTheNotice::ask(const std::string& text, const std::string& title, Buttons buttons,
                            Icon icon) {
  const NoticeAside aside(m_notice);
  return m_boxes.ask(text, title, buttons, icon);
}

int BoxesOverTheNotice::ask_with_default(const std::string& text, const std::string& title,
                                         Buttons buttons, Icon icon, int default_answer) {
  const NoticeAside aside(m_notice);
  return m_boxes.ask_with_default(text, title, buttons, icon, default_answer);
}

}  // namespace kasvel
