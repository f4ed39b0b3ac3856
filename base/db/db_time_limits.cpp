// The limits, the serving and the stop flag of a thread's waits live in
// thread-local variables that the scopes set and restore: a wait deep in the
// client library (its socket wait is ours, wait_for_socket) finds them
// there without anything being passed down to it.

#include "db_time_limits.h"

#include "db_layer.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <mutex>
#include <thread>

namespace kasvel {

using db_layer::kNever;
using db_layer::SteadyClock;

namespace {

// The time limits of the statements this thread sends (DbTimeLimit), and
// the moment their whole runs out.
thread_local DbTimeLimits t_limits{};
thread_local SteadyClock::time_point t_whole_deadline = kNever;
// The moment the trip in progress on this thread must have ended by: every
// wait of the client library for the socket ends there (wait_for_socket).
thread_local SteadyClock::time_point t_io_deadline = kNever;
// What a long wait of this thread calls after every slice (DbWaitServing),
// and whether it is running now (it does not call itself).
thread_local const std::function<void()>* t_serve = nullptr;
thread_local std::chrono::milliseconds t_serve_slice{0};
thread_local bool t_serving = false;
// Set by whoever may end this thread's work at any time (DbStopWhen).
thread_local const std::atomic<bool>* t_stop = nullptr;
// The program's window thread (DbWindowThread), and the watch of its waits.
thread_local bool t_window_thread = false;
std::mutex g_watch_mutex;
DbWindowWaitWatch g_window_wait_watch;
std::atomic<bool> g_watched{false};

// How often a wait that may be told to stop looks whether it was: an
// ending program waits no longer than this for a thread on a dead link.
constexpr std::chrono::milliseconds kStopLook{50};

bool may_serve() { return t_serve && !t_serving; }

int milliseconds_until(SteadyClock::time_point end) {
  if (end == kNever) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - SteadyClock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

}  // namespace

namespace db_layer {

const DbTimeLimits& thread_limits() { return t_limits; }
SteadyClock::time_point whole_deadline() { return t_whole_deadline; }
SteadyClock::time_point io_deadline() { return t_io_deadline; }

SteadyClock::time_point trip_deadline(bool in_transaction) {
  SteadyClock::time_point deadline = in_transaction ? kNever : t_whole_deadline;
  if (t_limits.trip.count() > 0) deadline = std::min(deadline, SteadyClock::now() + t_limits.trip);
  return deadline;
}

IoDeadline::IoDeadline(SteadyClock::time_point deadline) : m_outer(t_io_deadline) {
  t_io_deadline = deadline;
}

IoDeadline::~IoDeadline() { t_io_deadline = m_outer; }

SteadyClock::time_point slice_end(SteadyClock::time_point end) {
  SteadyClock::time_point slice = end;
  const SteadyClock::time_point now = SteadyClock::now();
  if (may_serve()) slice = std::min(slice, now + t_serve_slice);
  if (t_stop) slice = std::min(slice, now + kStopLook);
  return slice;
}

bool told_to_stop() { return t_stop && t_stop->load(); }

bool between_slices() {
  if (told_to_stop()) return false;
  if (may_serve()) {
    t_serving = true;
    (*t_serve)();
    t_serving = false;
  }
  return !told_to_stop();
}

bool pause_for(std::chrono::milliseconds pause) {
  const SteadyClock::time_point end = SteadyClock::now() + pause;
  for (;;) {
    const SteadyClock::time_point slice = slice_end(end);
    std::this_thread::sleep_until(slice);
    if (slice >= end) return !told_to_stop();
    if (!between_slices()) return false;
  }
}

int wait_for_socket(my_socket socket, my_bool is_read, int timeout_ms) {
  SteadyClock::time_point end = t_io_deadline;
  if (timeout_ms >= 0) end = std::min(end, SteadyClock::now() + std::chrono::milliseconds(timeout_ms));
  pollfd watched{static_cast<int>(socket), static_cast<short>(is_read ? POLLIN : POLLOUT), 0};
  for (;;) {
    const SteadyClock::time_point slice = slice_end(end);
    const int ready = ::poll(&watched, 1, milliseconds_until(slice));
    // A signal is no answer from the server: wait on for what is left.
    if (ready < 0 && errno == EINTR) continue;
    if (ready != 0 || slice >= end) return ready;
    if (!between_slices()) return 0;
  }
}

}  // namespace db_layer

DbTimeLimit::DbTimeLimit(const DbTimeLimits& limits)
    : m_outer(t_limits), m_outer_deadline(t_whole_deadline) {
  t_limits = limits;
  // An inner scope does not give its work more time than the outer one has
  // left.
  if (limits.whole.count() > 0)
    t_whole_deadline = std::min(t_whole_deadline, SteadyClock::now() + limits.whole);
}

DbCarriedLimits db_carried_limits() { return {t_limits, t_whole_deadline}; }

DbTimeLimit::DbTimeLimit(const DbCarriedLimits& carried)
    : m_outer(t_limits), m_outer_deadline(t_whole_deadline) {
  t_limits = carried.limits;
  t_whole_deadline = std::min(t_whole_deadline, carried.whole_deadline);
}

DbTimeLimit::~DbTimeLimit() {
  t_limits = m_outer;
  t_whole_deadline = m_outer_deadline;
}

DbWaitServing::DbWaitServing(std::function<void()> serve, std::chrono::milliseconds slice)
    : m_serve(std::move(serve)), m_outer_serve(t_serve), m_outer_slice(t_serve_slice) {
  t_serve = &m_serve;
  t_serve_slice = std::max(slice, std::chrono::milliseconds(1));
}

DbWaitServing::~DbWaitServing() {
  t_serve = m_outer_serve;
  t_serve_slice = m_outer_slice;
}

DbWindowThread::DbWindowThread() : m_outer(t_window_thread) { t_window_thread = true; }

DbWindowThread::~DbWindowThread() { t_window_thread = m_outer; }

DbWindowWaitWatch db_set_window_wait_watch(DbWindowWaitWatch watch) {
  std::lock_guard lock(g_watch_mutex);
  std::swap(watch, g_window_wait_watch);
  g_watched = static_cast<bool>(g_window_wait_watch);
  return watch;
}

void db_window_wait_begins() {
  if (!t_window_thread || !g_watched) return;
  DbWindowWaitWatch watch;
  {
    std::lock_guard lock(g_watch_mutex);
    if (!g_window_wait_watch) return;
    watch = g_window_wait_watch;
  }
  watch(may_serve());
}

DbStopWhen::DbStopWhen(const std::atomic<bool>& stop) : m_outer(t_stop) { t_stop = &stop; }

DbStopWhen::~DbStopWhen() { t_stop = m_outer; }

}  // namespace kasvel
