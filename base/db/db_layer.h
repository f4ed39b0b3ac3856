#pragma once
// What the files of the connection layer (base/db/ and database.cpp) share
// with one another and with nobody else: the waits of a thread on the
// network, the link of the client library and what is read over it, and
// the insides of a connection. Nothing outside the layer includes it.

#include "database.h"

#include <mysql.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kasvel {
namespace db_layer {

using SteadyClock = std::chrono::steady_clock;
inline constexpr SteadyClock::time_point kNever = SteadyClock::time_point::max();

// --- the waits of this thread (db_time_limits.cpp) ---------------------------

const DbTimeLimits& thread_limits();
// When the whole of this thread's limits runs out (kNever: no limit).
SteadyClock::time_point whole_deadline();
// The deadline of a trip starting now: its own limit, and the whole's unless
// it runs inside a transaction (which is never left half way).
SteadyClock::time_point trip_deadline(bool in_transaction);
// The deadline of the trip this thread has under way.
SteadyClock::time_point io_deadline();

// Sets the deadline of the client library's waits on this thread for its
// life; the one in force before comes back when it goes.
class IoDeadline {
 public:
  explicit IoDeadline(SteadyClock::time_point deadline);
  ~IoDeadline();
  IoDeadline(const IoDeadline&) = delete;
  IoDeadline& operator=(const IoDeadline&) = delete;

 private:
  SteadyClock::time_point m_outer;
};

// A wait of this thread that may last until `end` goes a slice at a time
// while the thread serves its windows meanwhile (DbWaitServing) or may be
// told to stop (DbStopWhen): the end of the slice to wait now, `end` itself
// otherwise.
SteadyClock::time_point slice_end(SteadyClock::time_point end);
// Between two slices of such a wait: serves the windows; false when the
// thread was told to stop, which ends the wait.
bool between_slices();
// Whether this thread was told to stop.
bool told_to_stop();
// Sleeps for `pause`, a slice at a time as above; false when told to stop.
bool pause_for(std::chrono::milliseconds pause);

// The client library waits for its socket here (MARIADB_OPT_IO_WAIT) on
// every read and write, the connect's included: until the socket is ready,
// the library's own time-out (the connect's; -1: none), the deadline of the
// trip on this thread, or the thread being told to stop. 0 tells the
// library that the time ran out: it ends the connection, as a dead link
// would.
int wait_for_socket(my_socket socket, my_bool is_read, int timeout_ms);

// --- the link (db_link.cpp) ----------------------------------------------------

// The server's list of connections: each id with the host it is listed
// under (the client's address and port, or the definer's host while the
// connection runs a trigger, routine or view of another account).
using ProcessHosts = std::map<unsigned long, std::string>;

void init_library();

// A new link of the client library to `a`, its session set as every
// connection of the program has it: GBK, rows matched, the session's mode,
// its waits bounded by the trip's deadline and its link watched. `link`
// gets its name. Null when it cannot be opened so, or not in
// kDbOpenTimeout; then `error`, when given, gets the error number: the
// server's when it answered and refused (1045, 4151, ...), the client
// library's own (2000-2999) otherwise (no answer, a time-out, a link that
// failed).
MYSQL* open_link(const DbAddress& a, DbLink& link, unsigned* error = nullptr);

// Whether the server has closed the link while it was not asked anything.
// Costs no trip.
bool closed_by_server(MYSQL* mysql);
// Whether the server, at its last answer on the link, had a transaction
// open there.
bool link_in_transaction(MYSQL* mysql);
// Cuts the link under the client library, as a broken network would.
void cut_link(MYSQL* mysql);

// The server's list of connections, read on `mysql` (none when it cannot be).
std::optional<ProcessHosts> read_process_hosts(MYSQL* mysql);
// Whether the account of `mysql`'s session sees every connection of its
// server in that list: it holds the PROCESS privilege on all databases, of
// its own or of its active role (none when that cannot be read). Without
// it the server lists only the account's own connections, and not even
// those while they run a trigger, routine or view defined by another
// account.
std::optional<bool> sees_every_connection(MYSQL* mysql);
// The same, from the lines SHOW GRANTS gives for the session's account.
bool grants_see_every_connection(const std::vector<std::string>& grants);

// What a link to the server `now` (with its list of connections `seen`, of
// every connection of the server or not) can tell of the connection `lost`:
// on the same server and run, it is there while its id is listed, whoever
// lists it and under whatever host, and ended when a list of every
// connection does not list it; a list of only some connections that does
// not list it leaves the server's answer to a kill of that id to tell;
// another run of that server has ended it; another server cannot tell.
enum class LostLinkState {
  Gone,        // ended: its run of the server is over, or a whole list lacks it
  There,       // its id is listed on its server and run
  Unlisted,    // on its server and run, missing from a list of only some
               // connections: gone if a kill of its id finds no such
               // connection (kill_link), otherwise not known yet
  CannotTell,  // another server, or `lost` names no connection for certain
};
LostLinkState lost_link_state(const DbLink& lost, const DbLink& now, const ProcessHosts& seen,
                              bool sees_every_connection);
// Whether `now` is another link on the server and run `lost` was on, where
// the lost connection's id names it and nothing else (gone already: no harm
// in killing it by that id).
bool on_run_of(const DbLink& lost, const DbLink& now);

// Asks the server of `on` to end its connection `id` (gone already: no
// harm), and returns its answer: 0 when the kill was taken (the connection
// ran, and ends as it next looks), 1094 (ER_NO_SUCH_THREAD) when the server
// runs no connection of that id, whoever asks; 1095 (ER_KILL_DENIED_ERROR)
// when it runs one the asking account may not end (another account's, or
// its own while it runs a trigger, routine or view of another account); a
// client error when the link failed.
unsigned kill_link(MYSQL* on, unsigned long id);
inline constexpr unsigned kNoSuchConnection = 1094;

// --- opening again (db_reopening.cpp) ---------------------------------------------

std::shared_ptr<DbReopening> make_reopening();
// Ends the attempts under way and waits for their threads: within a moment,
// also while they wait on a dead link.
void end_reopening(DbReopening& state);

// --- statements ------------------------------------------------------------------

// The first word of a statement, after blanks and opening brackets, in
// lower case ("select", "commit").
std::string first_word(std::string_view sql);
// A read sends nothing the server keeps: sent again after its connection
// broke, it asks the same question again.
bool is_read(std::string_view sql);
// A read that locks what it reads (FOR UPDATE, LOCK IN SHARE MODE).
bool locking_read(std::string_view sql);
// COMMIT or ROLLBACK: the end of the transaction open on the connection.
bool ends_transaction(std::string_view sql);
// Integer reading of a field: the leading decimal number, 0 when none.
long long leading_integer(std::string_view s);

}  // namespace db_layer

// The insides of a connection, for the layer's own files.
class DbLayer {
 public:
  using Trip = DbConnection::Trip;
  // The operations of database.h, done where the insides are reached.
  static DbOutcome run(const DbHandle& db, std::string_view sql);
  static DbRows store_result(const DbHandle& db);
  static unsigned last_error(const DbHandle& db);
  static DbLink lost_link(const DbHandle& db);
  static bool wait_until_gone(const DbHandle& db, const DbLink& lost);

  // Takes the connection for this thread, waiting for another thread that
  // holds it as for the network: within this thread's limits (a trip's
  // time, and the whole's), serving its windows or stopping as told
  // meanwhile. Not owned when the time ran out first: then this thread
  // alone reads kDbConnectionBusy as the connection's last error, until it
  // next holds it; the connection itself, and the error its holder reads,
  // are left as they were.
  static DbLock lock_within_limits(DbConnection& c);
  // By the thread that holds the connection (lock_within_limits), as every
  // write of its state.
  static void set_last_error(DbConnection& c, unsigned error) { c.m_last_error = error; }
  static DbRetryPolicy retry_policy(const DbConnection& c) { return c.retry_policy(); }
  static bool sends_one_statement_a_trip(const DbConnection& c) {
    return c.sends_one_statement_a_trip();
  }
  static void before_trip(DbConnection& c, const std::function<std::string()>& text) {
    c.before_trip(text);
  }
  static bool& multi_statements(DbConnection& c) { return c.m_multi_statements; }
  // Takes the commit fault set for the next commit, before the trip that
  // carries COMMIT: a cut asked for is made just before that trip goes out.
  static DbCommitFault arm_commit_fault(DbConnection& c) {
    const DbCommitFault fault = c.take_commit_fault();
    if (fault == DbCommitFault::BreakBeforeCommit) c.m_cut_before_trip = true;
    return fault;
  }
  // Cuts the link now, as if the answer of the trip that just went through
  // had been lost on the way.
  static void lose_answer(DbConnection& c, unsigned error) { c.cut_now(error); }
};

// One round trip on a connection, under its lock (the caller holds it):
// refused while the thread serves its windows in the middle of another trip
// on it, not sent once the thread's time is up, the connection opened again
// first when the server had ended it, the session's lock wait bounded as
// the thread's limits say. While it lives the link counts as in a trip.
class DbConnection::Trip {
 public:
  Trip(DbConnection& c, bool ends_transaction);
  ~Trip();
  Trip(const Trip&) = delete;
  Trip& operator=(const Trip&) = delete;

  // False: nothing may be sent; db_last_error says why.
  bool ready() const { return m_ready; }
  MYSQL* link() const { return m_c.m_mysql; }
  // What the server said of a transaction before the trip.
  bool in_transaction() const { return m_in_transaction; }
  // The statement that sets the session's lock wait as this thread's limits
  // ask, where it differs and `sql` may wait for a lock ("" otherwise), to
  // go out before `sql`, in the same trip where the trip carries several;
  // lock_wait_set() once it went through.
  std::string lock_wait_statement(std::string_view sql);
  void lock_wait_set();
  // Sends such a statement as a trip of its own (nothing for ""); false
  // when it failed.
  bool send_lock_wait(const std::string& set);
  // One statement of the trip goes out now: counted, and cut first where a
  // commit fault asked for it.
  void send();
  // The trip failed with `error` (the server's or the library's).
  void failed(unsigned error);

 private:
  DbConnection& m_c;
  bool m_ready = false;
  bool m_in_transaction = false;
  bool m_ends_transaction = false;
  bool m_marked = false;
  long m_lock_wait = 0;
};

}  // namespace kasvel
