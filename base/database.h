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

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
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

class ShopSettings;

class DbConnection;
class DbResult;
using DbHandle = std::shared_ptr<DbConnection>;
using DbRows = std::unique_ptr<DbResult>;

// One shared connection variable (store_db, lookup_db, spare_db, shop_db).
// Replacing it never frees a connection under a thread that still uses it:
// users hold their own reference, and the last one closes it.
class DbSlot {
 public:
  DbSlot();
  ~DbSlot();
  DbSlot(const DbSlot&) = delete;
  DbSlot& operator=(const DbSlot&) = delete;

  DbHandle get() const;
  void replace(DbHandle handle);
  // Replaces the connection with one opened afresh to the same place, which
  // takes over the old one's instruments (DbInstruments) as it takes its
  // place: a test's commit fault or trip log, a wait's statement hook. None
  // (the connect failed) leaves the slot as it is, and so does a connection
  // there whose last write broke with its outcome unknown: opened again in
  // its own place, it first makes sure the server finished with the lost
  // one, which a connection opened beside it would not.
  void renew(DbHandle fresh);
  operator DbHandle() const { return get(); }

 private:
  mutable std::mutex m_mutex;
  DbHandle m_handle;
};

// The program's connections. A window reaches them through its services
// value; several sets can live side by side (tests run two tills at once).
struct Databases {
  DbSlot store_db;   // the store database, for every statement
  DbSlot lookup_db;  // the store database, for goods look-ups and exports
  DbSlot spare_db;   // the store database, opened and renewed only
  DbSlot shop_db;    // the web shop's database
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
// way fails as a broken connection (its outcome unknown), and the next
// statement opens it again. Inside a transaction (as the server reports it)
// nothing is opened again: the transaction went with the connection.
//
// The opening itself runs on a thread of its own, never on the thread that
// sends the statement: that thread waits for it only as long as its time
// limits allow (DbTimeLimits::reopen_wait), trying again meanwhile, and
// then fails, unsent, with kDbNotConnected. A new attempt starts no sooner
// than kDbReopenPause after a failed one ended; one under way for more than
// a second (perhaps begun while the link was dead) gets a second beside it.
DbHandle db_connect(std::string_view host, std::string_view user,
                     std::string_view password, std::string_view database,
                     unsigned port);

// How long a connect waits for the server's first answer, and how long the
// whole opening of a connection (the account's check, the session's
// settings) may take.
constexpr std::chrono::seconds kDbConnectTimeout{4};
constexpr std::chrono::seconds kDbOpenTimeout{8};
// The pause between an attempt to open a connection again that failed and
// the next one, counted from the end of the failed one.
constexpr std::chrono::milliseconds kDbReopenPause{500};

// --- time limits --------------------------------------------------------------

// How long the statements a thread sends may keep it waiting, for work a
// person waits on. A statement whose time is up is cut off as a dead link
// would cut it (its connection ends; a write's outcome is unknown and looked
// for as after any broken connection). Zero: no limit.
struct DbTimeLimits {
  // Each round trip, from its start to its last byte.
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
class DbTimeLimit {
 public:
  explicit DbTimeLimit(const DbTimeLimits& limits);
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
// was not sent (no connection, text GBK cannot hold).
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
// could not be opened again in the time the thread's limits give (the server
// cannot be reached, or would not take the connection), or the whole of
// those limits was used up. Nothing of the statement reached a server.
constexpr unsigned kDbNotConnected = 2003;  // the client's "can't connect"

// A short text for the cashier on why a statement failed (UTF-8).
std::string db_failure_text(unsigned error);

std::uint64_t db_row_count(const DbRows& rows);
// Reads the field at the cursor without moving it. A column name is compared
// byte for byte; NULL reads as "" (or 0). Returns false, leaving `out` as it
// was, for none, an unknown column, or a result without rows. Past the last
// row the last row is read.
bool db_read_field(const DbRows& rows, std::string_view column,
                   std::string& out);
bool db_read_field(const DbRows& rows, int column, std::string& out);
bool db_read_field(const DbRows& rows, std::string_view column,
                   long long& out);
// Moves the cursor one row on; true when it stood on a row.
bool db_next_row(const DbRows& rows);
void db_free_result(DbRows& rows);

bool db_insert(const DbHandle& db, std::string_view table,
               std::string_view assignments);
bool db_update(const DbHandle& db, std::string_view table,
               std::string_view assignments, std::string_view condition);
bool db_delete(const DbHandle& db, std::string_view table,
               std::string_view condition);

// A field of the current row as text ("" for an unknown column or no row).
std::string db_field(const DbRows& rows, std::string_view column);

// --- transactions -------------------------------------------------------------

// How a COMMIT ended. When the connection fails while COMMIT is on its way
// or before its answer arrives, the server may have applied it or not: such
// a write must be looked for before anyone is told it was not stored.
enum class DbCommit {
  Committed,  // the server said so
  Failed,     // refused, or never sent: nothing was stored
  Unknown,    // the connection failed during or after COMMIT
};

// Holds the connection for the whole transaction; rolls back on destruction
// unless committed. ok() is false when the transaction could not begin
// (no connection, server gone).
class DbTransaction {
 public:
  explicit DbTransaction(DbHandle db);
  ~DbTransaction();
  DbTransaction(const DbTransaction&) = delete;
  DbTransaction& operator=(const DbTransaction&) = delete;

  bool ok() const { return m_began; }
  const DbHandle& db() const { return m_db; }
  // True only when the server confirmed the commit.
  bool commit();
  DbCommit commit_outcome();

 private:
  DbHandle m_db;
  std::unique_lock<std::recursive_mutex> m_lock;
  bool m_began = false;
  bool m_done = false;
};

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

// Runs `work` in a transaction on `db` and commits it. When a statement of
// the work or the commit fails with a conflict, everything is rolled back
// and the whole work runs again, after a pause, until the retry policy's time
// is up. `work` returns false to give up (everything is rolled back); it
// must start from nothing at each run. Failed: given up, refused, or still
// in conflict when the time was up; db_last_error(db) then holds the error
// of the failed statement (0 when the work gave up after statements that all
// succeeded).
DbCommit db_run_transaction(const DbHandle& db,
                            const std::function<bool(const DbHandle&)>& work);

// --- several statements in one round trip ------------------------------------

// The outcome of one statement of a batch, and its rows when it returned some.
struct DbBatchResult {
  DbOutcome outcome;
  DbRows rows;
};

// Sends `statements` to the server together, as one round trip (a till on a
// remote server pays every trip in network time), and returns one result
// per statement the server ran, in order. The server stops at the first
// statement that fails: its result (ok false, with its error) is the last
// one, and the statements after it did not run. Nothing is sent when a
// statement cannot be held in GBK (no results, error 0). On a cluster node
// (DbServerRun::cluster_node) each statement goes in a trip of its own,
// with the same results. A trip the server did not end as it should (more
// results after a failed statement, fewer than were sent without one) ends
// with a failed result of the error kDbTripEndedOddly: what ran of it is
// not known.
std::vector<DbBatchResult> db_run_batch(const DbHandle& db,
                                        const std::vector<std::string>& statements);
constexpr unsigned kDbTripEndedOddly = 2014;  // the client's "commands out of sync"

// A transaction in two round trips, for work whose reads decide its writes:
// the first trip begins it and sends `reads` (which lock what they read);
// `decide` gets their results and returns the writes, or nothing to give up
// (everything is rolled back). The second trip sends the writes and COMMIT
// together, so the writes must be ones that cannot miss the rows the reads
// locked. Conflicts run the whole of it again as db_run_transaction does.
// The connection failing during the second trip leaves the outcome Unknown:
// COMMIT may have run; so does a second trip that ended oddly.
// When it fails on a statement, `failed` (if given) names which: the index
// of the read or of the write, the other -1.
using DbDecide =
    std::function<std::optional<std::vector<std::string>>(std::vector<DbBatchResult>& reads)>;
struct DbFailedStatement {
  int read = -1;
  int write = -1;
};
DbCommit db_run_two_trip_transaction(const DbHandle& db, const std::vector<std::string>& reads,
                                     const DbDecide& decide, DbFailedStatement* failed = nullptr);

// A transaction in one round trip: START TRANSACTION, `statements` and
// COMMIT sent together; the results of `statements` go to `results`. For
// work whose writes decide in their own text whether they apply (each
// conditioned on a flag an earlier statement of the trip sets): nothing
// can be decided between them. A failing statement stops the trip before
// COMMIT, and everything is rolled back (a second trip); conflicts run it
// again as db_run_transaction does. The connection failing during the trip,
// or the trip ending oddly, leaves the outcome Unknown: only COMMIT's own
// answer at the end of a trip that ran whole tells that it committed.
// When it fails on a statement, `failed` (if given) is its index in
// `statements` (-1 for none of them).
DbCommit db_run_one_trip_transaction(const DbHandle& db, const std::vector<std::string>& statements,
                                     std::vector<DbBatchResult>& results, int* failed = nullptr);

// After an unknown commit on `lost`: the connection opened again (the same
// object, so every slot and window holding it goes on with a working one),
// to the same address, account and database, and the server finished with
// the lost connection for certain, so that whatever it committed is visible
// and nothing of it can still arrive. A connection whose write broke on its
// way is opened again so by itself too, whenever it next opens: on the run
// of the server that had the lost connection, that connection is killed and
// waited for, found by its id and its client address; a server started
// since has ended it already, and a connection there with the same id is
// another till's, left alone. (A connection lost otherwise is only killed,
// by its id on the same run, without waiting: a transaction it left open
// would hold its locks until the server noticed the dead link.) Null when
// the server cannot be reached in time or the old connection does not end;
// the next statement on the connection tries again.
DbHandle db_reopen_after_unknown_commit(const DbHandle& lost);

// --- the program's connect operation ------------------------------------------

enum class DbTarget { Store, Shop };


// Host from ipconfig.txt, user "root"; local: password from seething.txt,
// port 3306; remote: remote_db_password(), port 3336. Database from [shop]
// "Name word" (store) or "Is word" (shop). "SET NAMES GBK" is sent on the
// new connection.
DbHandle connect_database(const std::filesystem::path& run_dir, bool remote, DbTarget target);

// Renews store_db, lookup_db, spare_db and shop_db in this order for the mode
// read now ([shop] "Console" of the run directory). Failures are not
// reported: a slot whose new connection could not be opened keeps the one
// it held (which opens itself again once the server answers), as does a
// slot whose connection lost a write whose outcome is still to be looked for
// (DbSlot::renew).
void renew_all_connections(Databases& databases, const std::filesystem::path& run_dir);

// The same in two steps, so that the connects run on a worker while the
// window thread only puts the new connections in their slots: opening waits
// on the network, putting does not.
struct RenewedConnections {
  DbHandle store, lookup, spare, shop;
};
RenewedConnections open_renewed_connections(const std::filesystem::path& run_dir);
void put_renewed_connections(Databases& databases, RenewedConnections renewed);

// The remote server's password is assembled from two pieces of httpso.sxs,
// cut out between three marker texts (settings with built-in defaults); it
// lives only in memory.
std::string build_remote_db_password(const ShopSettings& settings, std::string_view httpso_text);
void set_remote_db_password(std::string password);
std::string remote_db_password();

// --- the connection object ----------------------------------------------------

// Where a connection was opened, so that it can be opened again.
struct DbAddress {
  std::string host;
  std::string user;
  std::string password;
  std::string database;
  unsigned port = 0;
};

// Which run of which server a connection was opened on: connection ids
// start again from 1 when a server restarts, so an id alone may name another
// till's connection by then. The server's start (its clock less its
// uptime, to the second) tells the runs apart, and the client's address and
// port as the server sees them (held by our socket while it is open) the
// connections of one run.
struct DbServerRun {
  long long started = 0;    // seconds since 1970; 0 when it could not be read
  std::string client_host;  // the client's address as the server sees it, "127.0.0.1"
  // A node of a Galera cluster (wsrep on). A transaction the cluster aborts
  // in the middle of a trip of several statements does not stop the trip
  // there: the node goes on with the rest outside the rolled-back
  // transaction, or from the wrong place in its text. Such a connection
  // sends every statement in a trip of its own.
  bool cluster_node = false;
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

class DbConnection {
 public:
  explicit DbConnection(MYSQL* mysql, DbAddress address = {}, DbServerRun run = {});
  ~DbConnection();
  DbConnection(const DbConnection&) = delete;
  DbConnection& operator=(const DbConnection&) = delete;

  // The client library's connection as it is now (another once it has been
  // opened again), for the benches' bare statements.
  MYSQL* raw() const { return m_mysql; }
  std::recursive_mutex& mutex() { return m_mutex; }
  const DbAddress& address() const { return m_address; }
  // The server's id of this connection (its thread id) and the run of the
  // server it is on, as of its last opening.
  unsigned long server_id() const { return m_server_id; }
  DbServerRun server_run() const;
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
  friend DbOutcome db_run(const DbHandle&, std::string_view);
  friend DbRows db_store_result(const DbHandle&);
  friend unsigned db_last_error(const DbHandle&);
  friend class DbTransaction;
  friend DbCommit db_run_transaction(const DbHandle&,
                                     const std::function<bool(const DbHandle&)>&);
  friend std::vector<DbBatchResult> db_run_batch(const DbHandle&,
                                                 const std::vector<std::string>&);
  friend DbCommit db_run_two_trip_transaction(const DbHandle&, const std::vector<std::string>&,
                                              const DbDecide&, DbFailedStatement*);
  friend DbCommit db_run_one_trip_transaction(const DbHandle&, const std::vector<std::string>&,
                                              std::vector<DbBatchResult>&, int*);
  friend DbHandle db_reopen_after_unknown_commit(const DbHandle&);
  friend class DbSlot;

  // The state of opening the connection again, shared with the thread that
  // does it (see reopen).
  struct Reopening;
  // One attempt to open the connection at `address` again, on a thread of
  // its own; what it opened is left in `state` for the connection to take.
  // `unsettled`: first wait for the server to finish with the lost one.
  static void attempt_reopen(std::shared_ptr<Reopening> state, std::uint64_t number,
                             DbAddress address, unsigned long old_id, DbServerRun old_run,
                             bool unsettled);

  DbCommitFault take_commit_fault();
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
  // After a trip: what the server says of the transaction now, whether the
  // connection ended with the trip's `error` (0: it did not fail), and
  // whether that leaves a write's outcome unknown.
  void after_trip(unsigned error, bool writes, bool ends_transaction, bool in_transaction_before);
  // Whether the server, at its last answer, had a transaction open here.
  bool server_in_transaction() const;
  // Cuts the connection under the client library, as a broken network
  // would, when a commit fault asked for it: just before the trip that
  // carries COMMIT goes out; `error` is then what the trip reports.
  void cut_if_asked();
  void cut_now(unsigned error);
  // Puts a connection opened again in place of the ended one, waiting for
  // an attempt until `until` (see db_connect): one it starts, or one under
  // way that began less than a second ago; false when none opened in time.
  bool reopen(std::chrono::steady_clock::time_point until);
  bool has_unsettled_write() const;
  // Whether a trip is under way on the link (the thread that sends it is
  // serving its windows meanwhile): true, with the error kDbNotConnected,
  // when a statement must not be sent now.
  bool refused_in_trip();
  // Whether a trip may still start within this thread's time limits; false,
  // with the error kDbNotConnected, when its whole is used up.
  bool in_time_for_trip();

  MYSQL* m_mysql;
  DbAddress m_address;
  std::atomic<unsigned long> m_server_id{0};
  DbServerRun m_server_run;
  std::atomic<unsigned> m_last_error{0};
  std::atomic<std::uint64_t> m_statements{0};
  bool m_multi_statements = false;  // the server takes several statements a trip
  // A trip is under way on the link: a statement this thread sends on it
  // while it serves its windows (DbWaitServing) is refused.
  bool m_in_trip = false;
  bool m_ended = false;             // the connection is known to have ended
  bool m_cut_before_trip = false;   // BreakBeforeCommit taken
  // The server had a transaction open when the connection ended: nothing is
  // opened again until its owner ends it (or a reopen after an unknown
  // commit, which the owner asks for).
  bool m_transaction_lost = false;
  // A write broke on its way: before the connection is used again, the
  // server must have finished with the lost one.
  std::atomic<bool> m_unsettled_write{false};
  std::shared_ptr<Reopening> m_reopening;
  mutable std::recursive_mutex m_mutex;
  mutable std::mutex m_instruments_mutex;  // no other lock is taken under it
  DbInstruments m_instruments;
  struct Pending;
  std::vector<std::unique_ptr<Pending>> m_pending;  // per thread
};

// A query's complete result, held as the client library stored it (no copy
// of its rows is made: a result of a hundred thousand rows is read where it
// lies). It needs no connection once stored.
class DbResult {
 public:
  explicit DbResult(MYSQL_RES* result);
  ~DbResult();
  DbResult(const DbResult&) = delete;
  DbResult& operator=(const DbResult&) = delete;

  std::vector<std::string> columns;
  std::size_t row_count = 0;

  int column_index(std::string_view name) const;
  // The field `column` of the row at the cursor (the last row once past it):
  // false without rows or for a column the result does not have; `null` for
  // SQL NULL, else its GBK bytes in `text`.
  bool current_field(int column, bool& null, std::string_view& text) const;
  // Moves the cursor one row on; false when it stood past the last row.
  bool next();
  // Puts the cursor on row `row` (the first is 0); false past the last row.
  bool seek(std::size_t row);

 private:
  MYSQL_RES* m_result;
  char** m_row = nullptr;               // the row at the cursor (or the last one)
  unsigned long* m_lengths = nullptr;
  std::size_t m_cursor = 0;
};

}  // namespace kasvel
