// Opening a connection again after the server ended it or its link died.
// The opening runs on a thread of its own, so that the thread that sends a
// statement (the window thread) waits for it only as long as its limits
// allow: a connect to a server behind a dead link waits out its time-out,
// and a till must say within seconds that it cannot reach the database.
//
// The attempts belong to their connection: a link one opens serves the
// trips waiting for it at that moment and is closed when none is left (no
// connection outlives the trip it was opened for), and the connection ends
// its attempts and waits for their threads when it goes, within a moment
// even while they wait on a dead link.

#include "db_layer.h"

#include <errmsg.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace kasvel {

using db_layer::SteadyClock;

// The connection and its attempts meet here. An attempt never takes the
// connection's lock: it leaves the link it opened here, and the trip that
// waits takes it.
struct DbReopening {
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<bool> stop{false};     // the connection is going: attempts end now
  std::set<std::uint64_t> running;   // the attempts under way, by number
  std::map<std::uint64_t, std::thread> threads;  // their threads, until joined
  std::uint64_t next = 0;            // the number of the next attempt
  SteadyClock::time_point newest_start{};  // when the newest attempt began
  SteadyClock::time_point last_ended{};    // the end of the last attempt that failed
  int waiting = 0;           // trips waiting for a link now
  MYSQL* fresh = nullptr;    // a link opened for them, not yet taken
  DbLink link;               // its name
  // How the newest attempt that has ended (by the order they began) ended:
  // 0 when it opened a link, the server's error when the server answered
  // and refused it (the account locked, a wrong password, no room for
  // another connection), kDbNotConnected when no server answered. An
  // attempt begun earlier that ends later (on a link that was dead then)
  // says nothing of now.
  std::optional<std::uint64_t> newest_ended;
  unsigned newest_answer = 0;

  // Joins the threads of the attempts that have ended (under `mutex`: an
  // ended attempt takes it no more).
  void join_ended() {
    for (auto it = threads.begin(); it != threads.end();) {
      if (running.contains(it->first)) {
        ++it;
        continue;
      }
      it->second.join();
      it = threads.erase(it);
    }
  }
};

namespace {

// An attempt under way longer than this is likely to be waiting out a link
// that was dead when it began (its connect resent at growing intervals): a
// trip that comes then starts one beside it, which gets through at once if
// the link is back.
constexpr auto kStaleAttempt = std::chrono::milliseconds(1000);

// The error of a failed opening when the server answered it: the client
// library's own errors (2000-2999) say that none did, or not in time (no
// answer, a refused connect, a time-out).
std::optional<unsigned> server_refusal(unsigned error) {
  if (error == 0 || (error >= CR_MIN_ERROR && error <= CR_MAX_ERROR)) return std::nullopt;
  return error;
}

// One attempt to open the connection at `address` again, on a thread of its
// own. The lost connection (`lost`) is killed by its id when the new link
// is on its server and run: a transaction it left open would hold its locks
// against the other tills until the server noticed that its link was dead,
// which may be hours. Nothing more is done for a write it may have carried:
// whoever sent that write settles it (db_wait_until_gone).
void attempt_reopen(std::shared_ptr<DbReopening> state, std::uint64_t number,
                    DbAddress address, DbLink lost) {
  const DbStopWhen stopping(state->stop);
  DbLink link;
  unsigned error = 0;
  MYSQL* fresh = db_layer::open_link(address, link, &error);
  if (fresh && db_layer::on_run_of(lost, link)) db_layer::kill_link(fresh, lost.id);
  std::unique_lock lock(state->mutex);
  state->running.erase(number);
  if (!state->newest_ended || number > *state->newest_ended) {
    state->newest_ended = number;
    state->newest_answer = fresh ? 0 : server_refusal(error).value_or(kDbNotConnected);
  }
  // One link is enough, and only while a trip waits for it.
  if (fresh && !state->stop && !state->fresh && state->waiting > 0) {
    state->fresh = std::exchange(fresh, nullptr);
    state->link = std::move(link);
  } else if (!fresh) {
    state->last_ended = SteadyClock::now();
  }
  state->changed.notify_all();
  lock.unlock();
  if (fresh) mysql_close(fresh);
}

}  // namespace

namespace db_layer {

std::shared_ptr<DbReopening> make_reopening() { return std::make_shared<DbReopening>(); }

void end_reopening(DbReopening& state) {
  std::map<std::uint64_t, std::thread> threads;
  MYSQL* fresh = nullptr;
  {
    std::lock_guard lock(state.mutex);
    state.stop = true;
    state.changed.notify_all();
    threads = std::move(state.threads);
    fresh = std::exchange(state.fresh, nullptr);
  }
  for (auto& [number, thread] : threads) thread.join();
  if (fresh) mysql_close(fresh);
}

}  // namespace db_layer

unsigned DbConnection::reopen(SteadyClock::time_point until) {
  DbReopening& state = *m_reopening;
  MYSQL* fresh = nullptr;
  DbLink link;
  {
    std::unique_lock lock(state.mutex);
    state.join_ended();
    ++state.waiting;
    // A link that came while the last waiting trip was giving up (its time
    // ran out, or it was told to stop while it served its windows) served
    // nobody: it is closed, not kept for a trip that comes later. The trip
    // fails with what the newest attempt was told.
    const auto give_up = [&] {
      const unsigned why = state.newest_answer != 0 ? state.newest_answer : kDbNotConnected;
      MYSQL* unused = --state.waiting == 0 ? std::exchange(state.fresh, nullptr) : nullptr;
      if (unused) {
        lock.unlock();
        mysql_close(unused);
      }
      return why;
    };
    // The trip waits for attempts that begin after it came, or one under
    // way that is still young (an older one may have begun while the link
    // was dead, and fail or hang for that), for as long as its time lasts.
    std::optional<std::uint64_t> mine;
    for (;;) {
      if (state.fresh) {
        fresh = std::exchange(state.fresh, nullptr);
        link = state.link;
        break;
      }
      // Its attempt failed: another, paced, while its time lasts.
      if (mine && !state.running.contains(*mine)) mine.reset();
      const SteadyClock::time_point now = SteadyClock::now();
      SteadyClock::time_point wake = until;
      if (!mine) {
        const bool young = !state.running.empty() && now - state.newest_start < kStaleAttempt;
        // Paced from the end of the last failed attempt: an attempt that
        // waited out the connect time-out is not followed by another at once.
        const SteadyClock::time_point may_start =
            state.running.empty() && state.last_ended != SteadyClock::time_point{}
                ? state.last_ended + kDbReopenPause
                : SteadyClock::time_point{};
        if (young) {
          wake = std::min(until, state.newest_start + kStaleAttempt);
        } else if (state.running.size() >= 2) {
          // Two under way already: wait for them.
        } else if (may_start >= until) {
          return give_up();
        } else if (now < may_start) {
          wake = may_start;
        } else {
          mine = state.next++;
          state.running.insert(*mine);
          state.newest_start = now;
          state.threads.emplace(*mine, std::thread(attempt_reopen, m_reopening, *mine, m_address,
                                                   m_link));
        }
      }
      // A thread that serves its windows (DbWaitServing) does so while it
      // waits here too, a slice at a time, the state let go meanwhile.
      const SteadyClock::time_point slice = db_layer::slice_end(wake);
      if (state.changed.wait_until(lock, slice) == std::cv_status::timeout && slice < wake) {
        lock.unlock();
        const bool go_on = db_layer::between_slices();
        lock.lock();
        if (!go_on) return give_up();
        continue;
      }
      if (SteadyClock::now() >= until && !state.fresh) return give_up();
    }
    --state.waiting;
  }
  if (m_mysql) mysql_close(m_mysql);
  m_mysql = fresh;
  set_link(std::move(link));
  m_multi_statements = false;
  m_lock_wait = 0;
  m_ended = false;
  m_transaction_lost = false;
  return 0;
}

}  // namespace kasvel
