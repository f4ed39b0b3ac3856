#pragma once
// Data access over MariaDB Connector/C: the shared connections of the
// program and the small set of operations every window uses.
//
// Statements are built as UTF-8 text and converted to GBK as a whole when
// they are sent; results come back as GBK and are read as UTF-8. Every value
// enters a statement through sql_text() and its siblings (sql_quote.h).
//
// Each query's result is its own object, complete in memory, so a handler
// that runs in between (message pumps inside row loops) cannot overwrite
// rows being read. A connection is used by one thread at a time: from a
// statement to the storing of its result, and for a whole transaction.
//
// The layer's parts, each in base/db/: the time limits and waits
// (db_time_limits.h), the link to the server and the names of its
// connections (db_link.cpp), opening a connection again
// (db_reopening.cpp), results (db_results.h), transactions and batches
// (db_transactions.h), and the program's connections with their renewal
// (db_connections.h). This header is the connection itself and brings in
// the others.

#include "db_time_limits.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct st_mysql MYSQL;
typedef struct st_mysql_res MYSQL_RES;

namespace kasvel {

class DbConnection;
class DbResult;
// A connection held by one thread: for a statement, or for a whole
// transaction.
using DbLock = std::unique_lock<std::recursive_timed_mutex>;
// The state of opening a connection again, shared with its attempts
// (db_reopening.cpp).
struct DbReopening;
using DbHandle = std::shared_ptr<DbConnection>;
using DbRows = std::unique_ptr<DbResult>;

// --- where a connection is, and which one it is -------------------------------

// Where a connection was opened, so that it can be opened again.
struct DbAddress {
  std::string host;
  std::string user;
  std::string password;
  std::string database;
  unsigned port = 0;
};

// Which server a connection was opened on, and which run of it: connection
// ids start again from 1 when a server restarts, and two servers may stand
// behind one address (a cluster's nodes behind a balancer, a server moved),
// so an id alone may name another till's connection.
struct DbServerRun {
  // The server itself: its own id (a hash of its machine and port), host
  // name, port and data folder as it tells them; "" when it could not be
  // read.
  std::string server;
  // Its start (its clock less its uptime, to the second); 0 when it could
  // not be read.
  long long started = 0;
  // A node of a Galera cluster (wsrep on). A transaction the cluster aborts
  // in the middle of a trip of several statements does not stop the trip
  // there: the node goes on with the rest outside the rolled-back
  // transaction, or from the wrong place in its text. Such a connection
  // sends every statement in a trip of its own.
  bool cluster_node = false;
};

// One connection as its server knows it: the server and run it is on, and
// its id there, which names no other connection in that run. A write whose
// answer was lost carries the name of the link it went on, so that whoever
// settles it later (the till paying again, a held order taken back) waits
// for exactly that connection to end, on whatever connection is at hand,
// and no other is ever taken for it.
struct DbLink {
  DbServerRun run;
  unsigned long id = 0;

  // Whether it names one connection for certain.
  bool named() const { return id != 0 && !run.server.empty() && run.started != 0; }
};

// --- the operations ---------------------------------------------------------

// Connects; an empty text is passed as no value (host: this machine's socket,
// password: none, database: none). The connection speaks GBK from the start
// and reports rows matched, not rows changed, for updates. Its session reads
// statements as the quoting routines write them, whatever the server's
// sql_mode (db_session_mode). A connect waits at most kDbConnectTimeout for
// the server to answer, and the whole opening at most kDbOpenTimeout; over
// TCP the connection keeps its link watched (keep-alive probes, and a bound
// on data the server's machine does not acknowledge), so that a dead link is
// seen within seconds, idle or in the middle of a statement, while a server
// that is only slow (a report over a million sales) is waited for.
//
// A connection opens itself again when it finds that the server has ended it
// (a restart of the server, a kill, a time-out of an idle connection, a dead
// link): before a statement outside a transaction it looks whether the
// server closed it, and a read that finds it gone is sent once more on the
// new one. A write is never sent twice: one whose connection broke on the
// way fails as a broken connection (its outcome unknown, to be settled by
// its sender: db_wait_until_gone), and the next statement opens it again.
// Inside a transaction (as the server reports it) nothing is opened again:
// the transaction went with the connection.
//
// The opening itself runs on a thread of its own, never on the thread that
// sends the statement: that thread waits for it only as long as its time
// limits allow (DbTimeLimits::reopen_wait), trying again meanwhile, and
// then fails, unsent: with the server's own error when the server answered
// the newest attempt and refused the login (1045 a wrong password, 4151 a
// locked account, 1040 no room for another connection, ...), with
// kDbNotConnected when no server answered (or none in time). A new attempt
// starts no sooner than kDbReopenPause after a failed one ended; one under
// way for more than a second (perhaps begun while the link was dead) gets a
// second beside it.
// A link an attempt opens serves the trips waiting for it then, and is
// closed when none is left waiting. The lost connection is killed on the
// server by its id when the new link is on the same server and run, so
// that a transaction it left open does not hold the other tills' locks
// until the server notices the dead link.
DbHandle db_connect(std::string_view host, std::string_view user,
                     std::string_view password, std::string_view database,
                     unsigned port);
// The same, telling why a connect failed: `error` gets the error number of
// the client library or the server (2003: no server answered, 1045: the
// account was refused, 1049: no such database, ...); 0 when it connected.
DbHandle db_connect(std::string_view host, std::string_view user,
                     std::string_view password, std::string_view database,
                     unsigned port, unsigned& error);

// A connection to the place `model` was opened at (its server, account and
// database), not opened yet: its first statement opens it, on the thread
// that sends it and within that thread's limits, as a connection the server
// ended opens itself again. For a read on a thread of its own (a report, a
// whole table, an export), which then never holds the connection a sale or
// a window's look-up waits for. None of `model`'s instruments go with it.
// Null when `model` is.
DbHandle db_connection_like(const DbHandle& model);

// The session's sql_mode for a server whose mode is `server_mode`: the
// server's, less the modes under which the program's statements would be read
// otherwise than they are written — a backslash as a plain character
// (NO_BACKSLASH_ESCAPES: the quoting escapes with it), double quotes as names,
// || as concatenation, NOT binding tighter, a blank after a function name,
// '' stored as NULL, assignments all at once, grouping by every column — and
// the names of the modes that bundle them (ANSI, ORACLE, ...). Strictness and
// the date rules stay as the shop's server has them.
std::string db_session_mode(std::string_view server_mode);

struct DbOutcome {
  bool ok = false;
  std::uint64_t affected = 0;   // rows matched by an update or delete
  std::uint64_t insert_id = 0;  // id given to the inserted row
  unsigned error = 0;           // the error number of a failed statement
};

// Runs one statement; its rows, if any, wait for db_store_result on the same
// thread. A statement that cannot be held in GBK is not sent.
DbOutcome db_run(const DbHandle& db, std::string_view sql);
bool db_execute(const DbHandle& db, std::string_view sql);

// Runs an insert, update or delete that must change rows: one that matched
// none (a row deleted meanwhile, an id that names nothing) is a failure, with
// `ok` false and the error number 0.
DbOutcome db_write(const DbHandle& db, std::string_view sql);

// The complete result of this thread's last statement on the connection, or
// none (no connection, no rows-returning statement, an error).
DbRows db_store_result(const DbHandle& db);

// Runs a query and stores its result in one step.
DbRows db_query(const DbHandle& db, std::string_view sql);

// The error number of the last statement sent on the connection: the
// server's (1213 deadlock, ...) or the client library's (2000 and above: the
// connection failed); 0 after a statement that succeeded, and for one that
// was not sent (no connection, text GBK cannot hold). A thread that gave up
// waiting for the connection while another held it reads kDbConnectionBusy
// here until it next holds the connection itself: its giving up is its own,
// and the holder's error (a conflict to run again, a break that leaves a
// commit unknown) stays the holder's. Likewise a statement refused because
// its thread, serving its windows, is in the middle of a trip on the same
// connection: its sender reads kDbNotConnected here until that trip ends,
// and the trip's sender then reads the trip's own outcome.
unsigned db_last_error(const DbHandle& db);

// Errors after which the same transaction, run again from its start, may
// well succeed: another transaction got in the way (a deadlock or a
// cluster's certification conflict, 1213), a lock was not granted in time
// (1205), or the statement was interrupted by a conflicting node (1317).
bool db_is_conflict(unsigned error);

// Errors that leave a statement's outcome unknown to us: the connection
// broke or was killed while the statement was on its way or running.
bool db_connection_broke(unsigned error);

// The error of a statement that was not sent: its connection had ended and
// could not be opened again in the time the thread's limits give (no server
// answered: it cannot be reached, or was too slow), or the whole of those
// limits was used up. Nothing of the statement reached a server. A server
// that answered and refused the login gives its own error instead (1045,
// 4151, 1040, ...), the statement unsent all the same.
constexpr unsigned kDbNotConnected = 2003;  // the client's "can't connect"
// The error of a statement that was not sent because another thread of
// the program held its connection for longer than this thread's limits
// allow (a statement waits for its connection as for the network). Neither
// the server's nor the client library's: nothing reached a server.
constexpr unsigned kDbConnectionBusy = 999;

// A short text for the cashier on why a statement failed (UTF-8).
std::string db_failure_text(unsigned error);

bool db_insert(const DbHandle& db, std::string_view table,
               std::string_view assignments);
bool db_update(const DbHandle& db, std::string_view table,
               std::string_view assignments, std::string_view condition);
bool db_delete(const DbHandle& db, std::string_view table,
               std::string_view condition);

// --- a write whose answer was lost ----------------------------------------------

// The link the last statement on `db` went on when it broke (its outcome
// unknown if it wrote), as the connection knew it; not named when none
// broke. Its sender takes it with the write it keeps.
DbLink db_lost_link(const DbHandle& db);

// Waits until the server has ended `lost`, the connection a write whose
// answer was lost went on, so that whatever it committed is visible and
// nothing more of it can still arrive: on `db`, opened again as needed,
// whichever connection it is (older or younger than the lost one). On the
// server and run `lost` was on, it is there exactly while the server lists
// its id, under whatever host: it is killed by that id and waited for until
// the id is gone, a kill the server refused (the connection was running
// another account's trigger) sent again at the next look; another run of
// that server has ended it already. An account without the PROCESS
// privilege is listed only its own connections, and not those while they
// run another account's trigger, routine or view: an id missing from its
// list is killed by id at each look, and the server's answer that it runs
// no such connection means ended. False when that cannot be told now: `db`
// cannot reach a server in time, it reached another server (a cluster node,
// a server behind the same address: the lost one may still be running
// there), `lost` does not name a connection for certain, or it did not end
// within a few seconds (or its account may not end it, and the list does
// not show it). Then the write's outcome stays unknown, and `db` still
// names `lost` as its lost link if it did before (a failed settle names no
// link of its own).
bool db_wait_until_gone(const DbHandle& db, const DbLink& lost);

// After a write on `db` whose outcome is unknown (DbCommit::Unknown, a
// broken statement): db_wait_until_gone for the link it went on, so that the
// write can be looked for on `db` next.
bool db_lost_write_settled(const DbHandle& db);

// --- the seams ----------------------------------------------------------------

// How long a transaction is run again while the server keeps reporting
// conflicts (db_is_conflict): for a time, not a count, since six tills
// selling the same few goods can meet many times in a row. Between two runs
// it pauses, twice as long each time up to the longest pause, each pause
// drawn at random between half and all of it, so that tills that met do not
// meet again at the same moment.
struct DbRetryPolicy {
  std::chrono::milliseconds time_limit{4000};
  std::chrono::milliseconds first_pause{5};
  std::chrono::milliseconds longest_pause{200};
};

// The seams a connection offers tests, benchmarks and the please-wait
// notice. Each connection has its own; one opened afresh has none of them
// set and the program's retry pacing. A connection that opens itself again
// keeps them, and one a slot is renewed with takes them over.
//
// The statement hook: a routine run before each trip sent on the connection
// (the please-wait window shows itself through it once a wait becomes
// noticeable). The trip log: while set, every trip sent on the connection is
// appended to it as its text (the statements of a batch joined by ";\n"), so
// that a bench can send the program's own statements bare and a test can
// see them. The commit fault, for the moment of COMMIT: taken by the next
// commit of a transaction on the connection and then cleared.
// BreakBeforeCommit cuts the connection just before COMMIT is sent;
// LoseCommitAnswer lets COMMIT run and then cuts the connection, as if its
// answer had been lost on the way. One statement a trip: the connection
// sends a batch as to a cluster node, one statement after the other.
using StatementHook = std::function<void()>;
enum class DbCommitFault { None, BreakBeforeCommit, LoseCommitAnswer };
struct DbInstruments {
  DbRetryPolicy retry_policy;
  StatementHook statement_hook;
  std::vector<std::string>* trip_log = nullptr;
  DbCommitFault next_commit_fault = DbCommitFault::None;
  bool one_statement_a_trip = false;
};

// --- the connection object ----------------------------------------------------

// A connection's states: open (a link to the server, between trips or in
// one); lost (the server ended it, or its link died: found between trips
// without a word to the server, or by a trip that broke); opening again (a
// trip that comes while it is lost waits for an attempt on a thread of its
// own, as long as its limits allow); open again on a new link, which the
// server knows by another name (DbLink). A transaction lost with its link
// keeps the connection from opening again until its owner ends it.
class DbConnection {
 public:
  explicit DbConnection(MYSQL* mysql, DbAddress address = {}, DbLink link = {});
  ~DbConnection();
  DbConnection(const DbConnection&) = delete;
  DbConnection& operator=(const DbConnection&) = delete;

  // The client library's connection as it is now (another once it has been
  // opened again), for the benches' bare statements.
  MYSQL* raw() const { return m_mysql; }
  // Held by the thread that uses the connection (DbLock). A statement of
  // another thread waits for it as for the network: within that thread's
  // limits, serving its windows meanwhile (DbWaitServing).
  std::recursive_timed_mutex& mutex() { return m_mutex; }
  const DbAddress& address() const { return m_address; }
  // The server's id of this connection (its thread id) and the run of the
  // server it is on, as of its last opening.
  unsigned long server_id() const;
  DbServerRun server_run() const;
  // Its name as the server knows it, as of its last opening.
  DbLink link() const;
  // How many statements were sent on this connection (each a round trip to
  // the server).
  std::uint64_t statements_sent() const { return m_statements; }

  // The seams (DbInstruments); each setter returns what it replaces.
  StatementHook set_statement_hook(StatementHook hook);
  std::vector<std::string>* set_trip_log(std::vector<std::string>* log);
  DbRetryPolicy set_retry_policy(DbRetryPolicy policy);
  void set_next_commit_fault(DbCommitFault fault);
  bool set_one_statement_a_trip(bool one);
  // Gives `successor`, a connection opened in this one's place, these
  // instruments; a commit fault not yet taken goes over, not stays.
  void pass_instruments_to(DbConnection& successor);

 private:
  // The connection layer's own files (base/db/) reach what follows through
  // it; nothing else does.
  friend class DbLayer;
  class Trip;
  struct Pending;

  DbCommitFault take_commit_fault();
  // The link now, and the lost one named after it (none: the link now).
  void set_link(DbLink link);
  void name_lost_link(std::optional<DbLink> lost = std::nullopt);
  DbRetryPolicy retry_policy() const;
  bool sends_one_statement_a_trip() const;
  // Runs the statement hook and logs the trip (its text made only when a
  // log is set).
  void before_trip(const std::function<std::string()>& text);
  // Under the connection's lock, before a trip: true when it may be sent.
  // Outside a transaction, a connection the server has ended is opened
  // again first; false, with the error the trip fails with, when it is gone
  // and cannot be (or is inside a transaction, which went with it).
  // `ends_transaction`: the trip carries COMMIT or ROLLBACK, the end of the
  // transaction a lost connection held (nothing left to end).
  bool ready_for_trip(bool ends_transaction);
  // The session's lock wait time-out this thread's limits ask for, in
  // seconds (0: the server's own), and the statement that sets it when the
  // session has another ("" when it has that one).
  long lock_wait_wanted() const;
  std::string lock_wait_statement(long wanted) const;
  // After a trip: whether the connection ended with the trip's `error` (0:
  // it did not fail), and whether a transaction went with it.
  void after_trip(unsigned error, bool ends_transaction, bool in_transaction_before);
  // Whether the server, at its last answer, had a transaction open here.
  bool server_in_transaction() const;
  // Cuts the connection under the client library, as a broken network
  // would, when a commit fault asked for it: just before the trip that
  // carries COMMIT goes out; `error` is then what the trip reports.
  void cut_if_asked();
  void cut_now(unsigned error);
  // Puts a connection opened again in place of the ended one, waiting for
  // an attempt until `until` (see db_connect): 0 when one opened in time;
  // otherwise the error the trip fails with, unsent: the server's own when
  // it answered the newest attempt and refused it, kDbNotConnected when
  // none answered.
  unsigned reopen(std::chrono::steady_clock::time_point until);
  // Whether a trip is under way on the link (the thread that sends it is
  // serving its windows meanwhile): true when a statement must not be sent
  // now. The refusal (kDbNotConnected) is this thread's to read until that
  // trip ends; the connection's own error stays the trip's.
  bool refused_in_trip();
  // Whether a trip may still start within this thread's time limits; false,
  // with the error kDbNotConnected, when its whole is used up.
  bool in_time_for_trip();

  MYSQL* m_mysql;
  DbAddress m_address;
  // Written under both locks, read under either: a thread asking for a
  // name does not wait behind another's statement.
  DbLink m_link;       // the link now, as the server knows it
  DbLink m_lost_link;  // the link the last broken statement went on
  mutable std::mutex m_link_mutex;
  // From here to m_transaction_lost, the connection's state is written only
  // by the thread that holds it (m_mutex); other threads may read the
  // atomics. A thread that gives up waiting for it writes nothing of it.
  std::atomic<unsigned> m_last_error{0};
  std::atomic<std::uint64_t> m_statements{0};
  bool m_multi_statements = false;  // the server takes several statements a trip
  // The session's lock wait time-out as we set it, in seconds; 0: the
  // server's own.
  long m_lock_wait = 0;
  // A trip is under way on the link: a statement this thread sends on it
  // while it serves its windows (DbWaitServing) is refused.
  bool m_in_trip = false;
  bool m_ended = false;             // the connection is known to have ended
  bool m_cut_before_trip = false;   // BreakBeforeCommit taken
  // The server had a transaction open when the connection ended: nothing is
  // opened again until its owner ends it.
  bool m_transaction_lost = false;
  std::shared_ptr<DbReopening> m_reopening;
  mutable std::recursive_timed_mutex m_mutex;
  // Names this connection among those a thread gave up waiting for
  // (addresses are used again once a connection goes).
  const std::uint64_t m_number;
  mutable std::mutex m_instruments_mutex;  // no other lock is taken under it
  DbInstruments m_instruments;
  std::vector<std::unique_ptr<Pending>> m_pending;  // per thread
};

}  // namespace kasvel

#include "db_results.h"
#include "db_transactions.h"
#include "db_connections.h"
