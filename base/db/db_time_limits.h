#pragma once
// How long the network may keep a thread waiting. A cashier waits on a scan
// and a sale, and a till whose link to its server died without a word (a
// cable pulled, a server switched off) must say so within seconds, where the
// system would wait a quarter of an hour; a report over a million sales must
// still be waited for. So a work sets limits for its own thread, and every
// wait of the client library for its socket ends at the deadline of the trip
// in progress. A thread that waits may also serve its windows meanwhile, or
// be told to stop (a worker the program ends).

#include <atomic>
#include <chrono>
#include <functional>

namespace kasvel {

// How long a connect waits for the server's first answer, and how long the
// whole opening of a connection (the account's check, the session's
// settings) may take.
constexpr std::chrono::seconds kDbConnectTimeout{4};
constexpr std::chrono::seconds kDbOpenTimeout{8};
// The pause between an attempt to open a connection again that failed and
// the next one, counted from the end of the failed one.
constexpr std::chrono::milliseconds kDbReopenPause{500};

// How long the statements a thread sends may keep it waiting, for work a
// person waits on. A statement whose time is up is cut off as a dead link
// would cut it (its connection ends; a write's outcome is unknown and looked
// for as after any broken connection). Zero: no limit.
struct DbTimeLimits {
  // Each round trip, from its start to its last byte. The server is asked to
  // give up a wait for another session's lock well within it (the session's
  // lock wait time-out), so that a sale behind another till's lock gets the
  // server's own answer and keeps its connection.
  std::chrono::milliseconds trip{0};
  // All the round trips of the work together, and the waits between them.
  // Past it a statement outside a transaction is not sent (kDbNotConnected);
  // a transaction's statements are always sent, so that none is left half
  // way on the server.
  std::chrono::milliseconds whole{0};
  // How long a statement waits for its connection to be opened again.
  std::chrono::milliseconds reopen_wait{2000};
};

// A look-up the cashier waits on at the till (a scan, a member card, a
// search): answered, or told that the database cannot be reached, within
// four seconds of the key.
constexpr DbTimeLimits kDbLookUpLimits{std::chrono::milliseconds(4000),
                                       std::chrono::milliseconds(4000),
                                       std::chrono::milliseconds(1500)};
// The trips of a sale: each a few seconds at most, so that a sale on a dead
// link is told within twenty seconds, stored, not stored or looked for.
constexpr DbTimeLimits kDbSaleLimits{std::chrono::milliseconds(5000), std::chrono::milliseconds(0),
                                     std::chrono::milliseconds(3000)};

// Sets the limits for the statements this thread sends while it lives; the
// limits in force before come back when it goes. Limits with no value
// (no scope at all) let a statement wait for the server as long as it takes
// (the keep-alive of the link still sees a dead one) and a reopen two
// seconds.
// The limits in force on a thread, with what is left of their whole: work
// that a thread hands to another thread it waits for keeps them there.
class DbCarriedLimits {
 public:
  DbCarriedLimits(const DbTimeLimits& limits, std::chrono::steady_clock::time_point whole_deadline)
      : limits(limits), whole_deadline(whole_deadline) {}
  DbTimeLimits limits;
  std::chrono::steady_clock::time_point whole_deadline;
};
DbCarriedLimits db_carried_limits();

class DbTimeLimit {
 public:
  explicit DbTimeLimit(const DbTimeLimits& limits);
  // The limits of the thread that carried them, with no more of their whole
  // than it had left.
  explicit DbTimeLimit(const DbCarriedLimits& carried);
  ~DbTimeLimit();
  DbTimeLimit(const DbTimeLimit&) = delete;
  DbTimeLimit& operator=(const DbTimeLimit&) = delete;

 private:
  DbTimeLimits m_outer;
  std::chrono::steady_clock::time_point m_outer_deadline;
};

// While it lives, a wait of this thread for a connection's socket, or for
// its connection to open again, that goes on longer than `slice` calls
// `serve` after every slice: a window thread
// waiting on the network (a sale on a link that died) keeps its windows
// drawn and its please-wait notice turning, where it would otherwise be
// still. A wait that ends within the first slice calls nothing and costs
// nothing more. `serve` may send statements on other connections; one sent
// meanwhile on the connection that waits is refused, unsent
// (kDbNotConnected), as its link is in the middle of a trip.
class DbWaitServing {
 public:
  DbWaitServing(std::function<void()> serve, std::chrono::milliseconds slice);
  ~DbWaitServing();
  DbWaitServing(const DbWaitServing&) = delete;
  DbWaitServing& operator=(const DbWaitServing&) = delete;

 private:
  std::function<void()> m_serve;
  const std::function<void()>* m_outer_serve;
  std::chrono::milliseconds m_outer_slice;
};

// The program's window thread, marked for the life of this object. Its
// waits on the network (a trip, a connect, a wait for a connection another
// thread holds, a wait for work on a thread of its own) must run inside a
// DbWaitServing: its windows stand still otherwise, for as long as a dead
// link takes to be given up.
class DbWindowThread {
 public:
  DbWindowThread();
  ~DbWindowThread();
  DbWindowThread(const DbWindowThread&) = delete;
  DbWindowThread& operator=(const DbWindowThread&) = delete;

 private:
  bool m_outer;
};

// Hears, on the window thread, of each of its waits as it begins, with
// whether the thread serves its windows meanwhile: a test sets it to find
// a window that reads outside the serving wait. The program sets none.
// Returns the watch it replaces.
using DbWindowWaitWatch = std::function<void(bool serving)>;
DbWindowWaitWatch db_set_window_wait_watch(DbWindowWaitWatch watch);

// A wait of this thread begins (on the network, or for work on a thread of
// its own that waits there): told to the watch when this is the window
// thread.
void db_window_wait_begins();

// While it lives, every wait of this thread on the network ends within a
// moment of `stop` being set, as a time limit ends it: the connect or
// statement under way fails. For work on a thread of its own that the
// program must be able to end at any time, also while it waits on a dead
// link (opening a connection again, the keep-alive renewal).
class DbStopWhen {
 public:
  explicit DbStopWhen(const std::atomic<bool>& stop);
  ~DbStopWhen();
  DbStopWhen(const DbStopWhen&) = delete;
  DbStopWhen& operator=(const DbStopWhen&) = delete;

 private:
  const std::atomic<bool>* m_outer;
};

}  // namespace kasvel
