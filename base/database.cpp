#include "database.h"

#include "gbk.h"
#include "run_directory.h"
#include "shop_settings.h"
#include "sql_quote.h"
#include "texts.h"

#include <errmsg.h>
#include <mysql.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <future>
#include <random>
#include <set>
#include <thread>
#include <utility>

namespace kasvel {

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr SteadyClock::time_point kNever = SteadyClock::time_point::max();

// The time limits of the statements this thread sends (DbTimeLimit), and
// the moment their whole runs out.
thread_local DbTimeLimits t_limits{};
thread_local SteadyClock::time_point t_whole_deadline = kNever;
// The moment the trip in progress on this thread must have ended by: every
// wait of the client library for the socket ends there (wait_for_socket).
thread_local SteadyClock::time_point t_io_deadline = kNever;
// What a long socket wait of this thread calls after every slice
// (DbWaitServing), and whether it is running now (it does not call itself).
thread_local const std::function<void()>* t_serve = nullptr;
thread_local std::chrono::milliseconds t_serve_slice{0};
thread_local bool t_serving = false;

// Whether this thread serves something while it waits, and serves it.
bool may_serve() { return t_serve && !t_serving; }
void serve_meanwhile() {
  t_serving = true;
  (*t_serve)();
  t_serving = false;
}

// Marks a trip under way on a link for its life (DbConnection::m_in_trip).
class TripUnderWay {
 public:
  explicit TripUnderWay(bool& flag) : m_flag(flag) { m_flag = true; }
  ~TripUnderWay() { m_flag = false; }
  TripUnderWay(const TripUnderWay&) = delete;
  TripUnderWay& operator=(const TripUnderWay&) = delete;

 private:
  bool& m_flag;
};

// Sets the deadline of the client library's waits on this thread for its
// life; the one in force before comes back when it goes.
class IoDeadline {
 public:
  explicit IoDeadline(SteadyClock::time_point deadline) : m_outer(t_io_deadline) {
    t_io_deadline = deadline;
  }
  ~IoDeadline() { t_io_deadline = m_outer; }
  IoDeadline(const IoDeadline&) = delete;
  IoDeadline& operator=(const IoDeadline&) = delete;

 private:
  SteadyClock::time_point m_outer;
};

// The deadline of a trip starting now: its own limit, and the whole's unless
// it runs inside a transaction (which is never left half way).
SteadyClock::time_point trip_deadline(bool in_transaction) {
  SteadyClock::time_point deadline = in_transaction ? kNever : t_whole_deadline;
  if (t_limits.trip.count() > 0) deadline = std::min(deadline, SteadyClock::now() + t_limits.trip);
  return deadline;
}

// The client library waits for its socket here (MARIADB_OPT_IO_WAIT) on
// every read and write, the connect's included: until the socket is ready,
// the library's own time-out (the connect's; -1: none), or the deadline of
// the trip on this thread. 0 tells the library that the time ran out: it
// ends the connection, as a dead link would.
int wait_for_socket(my_socket socket, my_bool is_read, int timeout_ms) {
  const SteadyClock::time_point start = SteadyClock::now();
  SteadyClock::time_point end = t_io_deadline;
  if (timeout_ms >= 0) end = std::min(end, start + std::chrono::milliseconds(timeout_ms));
  pollfd watched{static_cast<int>(socket), static_cast<short>(is_read ? POLLIN : POLLOUT), 0};
  for (;;) {
    int wait = -1;
    if (end != kNever) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - SteadyClock::now()).count();
      wait = static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
    }
    // A thread that serves its windows meanwhile waits a slice at a time.
    const int slice = static_cast<int>(t_serve_slice.count());
    const bool sliced = may_serve() && (wait < 0 || wait > slice);
    const int ready = ::poll(&watched, 1, sliced ? slice : wait);
    if (ready == 0 && sliced) {
      serve_meanwhile();
      continue;
    }
    // A signal is no answer from the server: wait on for what is left.
    if (ready >= 0 || errno != EINTR) return ready;
  }
}

// Whether the server, at its last answer on the link, had a transaction
// open there.
bool link_in_transaction(MYSQL* mysql) {
  unsigned status = 0;
  if (!mysql || mariadb_get_infov(mysql, MARIADB_CONNECTION_SERVER_STATUS, &status) != 0)
    return false;
  return (status & SERVER_STATUS_IN_TRANS) != 0;
}

// Keep-alive probes on a link at rest, and a bound on data the server's
// machine leaves unacknowledged: a link that died (a cable pulled, a server
// switched off) ends within seconds, between statements or in the middle of
// one, where the system's defaults take two hours idle and a quarter of an
// hour with data on its way. A server that is only slow still acknowledges
// both, so a long report is waited for. Not for a local socket, which has
// no such link (the options are refused there, harmlessly).
void watch_link(MYSQL* mysql) {
  const auto socket = static_cast<int>(mysql_get_socket(mysql));
  if (socket < 0) return;
  const int on = 1, idle_s = 5, interval_s = 2, probes = 3, unacknowledged_ms = 10000;
  setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &idle_s, sizeof idle_s);
  setsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &interval_s, sizeof interval_s);
  setsockopt(socket, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
  setsockopt(socket, IPPROTO_TCP, TCP_USER_TIMEOUT, &unacknowledged_ms, sizeof unacknowledged_ms);
}

std::once_flag g_library_once;

void init_library() {
  std::call_once(g_library_once, [] { mysql_library_init(0, nullptr, nullptr); });
}

std::optional<std::string> text_or_null(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return utf8_to_gbk(text);
}

std::mutex g_remote_mutex;
std::string g_remote_password;

// Cuts the connection under the client library, as a broken network would.
void cut_connection(MYSQL* mysql) {
  const auto socket = mysql_get_socket(mysql);
  if (socket >= 0) ::shutdown(socket, SHUT_RDWR);
}

// Integer reading of a field: the leading decimal number, 0 when none.
long long leading_integer(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  long long value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    value = value * 10 + (s[i] - '0');
  return negative ? -value : value;
}

}  // namespace

// This thread's stored result and counts of the last statement.
struct DbConnection::Pending {
  std::thread::id thread;
  DbRows rows;
};

// Opening a connection again runs on a thread of its own (see reopen): the
// connection and that thread meet here. The thread never takes the
// connection's lock: it leaves the link it opened here, and the next trip
// on the connection takes it.
struct DbConnection::Reopening {
  std::mutex mutex;
  std::condition_variable changed;
  std::set<std::uint64_t> running;  // the attempts under way, by number
  std::uint64_t next = 0;           // the number of the next attempt
  SteadyClock::time_point newest_start{};  // when the newest attempt began
  bool abandoned = false;   // the connection is gone: a link opened now is closed
  SteadyClock::time_point last_ended{};  // the end of the last attempt that failed
  MYSQL* fresh = nullptr;   // a link opened, waiting to be taken
  DbServerRun run;          // the run of the server it is on
  bool settled = false;     // the attempt saw the lost connection end
};

DbConnection::DbConnection(MYSQL* mysql, DbAddress address, DbServerRun run)
    : m_mysql(mysql),
      m_address(std::move(address)),
      m_server_id(mysql ? mysql_thread_id(mysql) : 0),
      m_server_run(std::move(run)),
      m_reopening(std::make_shared<Reopening>()) {}

DbConnection::~DbConnection() {
  MYSQL* fresh = nullptr;
  {
    std::lock_guard lock(m_reopening->mutex);
    m_reopening->abandoned = true;
    fresh = std::exchange(m_reopening->fresh, nullptr);
  }
  if (fresh) mysql_close(fresh);
  if (m_mysql) mysql_close(m_mysql);
}

DbServerRun DbConnection::server_run() const {
  std::lock_guard lock(m_mutex);
  return m_server_run;
}

void DbConnection::pass_instruments_to(DbConnection& successor) {
  if (&successor == this) return;
  DbInstruments passed;
  {
    std::lock_guard lock(m_instruments_mutex);
    passed = m_instruments;
    m_instruments.next_commit_fault = DbCommitFault::None;
  }
  std::lock_guard lock(successor.m_instruments_mutex);
  successor.m_instruments = std::move(passed);
}

StatementHook DbConnection::set_statement_hook(StatementHook hook) {
  std::lock_guard lock(m_instruments_mutex);
  std::swap(hook, m_instruments.statement_hook);
  return hook;
}

std::vector<std::string>* DbConnection::set_trip_log(std::vector<std::string>* log) {
  std::lock_guard lock(m_instruments_mutex);
  std::swap(log, m_instruments.trip_log);
  return log;
}

DbRetryPolicy DbConnection::set_retry_policy(DbRetryPolicy policy) {
  std::lock_guard lock(m_instruments_mutex);
  std::swap(policy, m_instruments.retry_policy);
  return policy;
}

void DbConnection::set_next_commit_fault(DbCommitFault fault) {
  std::lock_guard lock(m_instruments_mutex);
  m_instruments.next_commit_fault = fault;
}

bool DbConnection::set_one_statement_a_trip(bool one) {
  std::lock_guard lock(m_instruments_mutex);
  return std::exchange(m_instruments.one_statement_a_trip, one);
}

bool DbConnection::sends_one_statement_a_trip() const {
  {
    std::lock_guard lock(m_instruments_mutex);
    if (m_instruments.one_statement_a_trip) return true;
  }
  return m_server_run.cluster_node;
}

DbCommitFault DbConnection::take_commit_fault() {
  std::lock_guard lock(m_instruments_mutex);
  return std::exchange(m_instruments.next_commit_fault, DbCommitFault::None);
}

DbRetryPolicy DbConnection::retry_policy() const {
  std::lock_guard lock(m_instruments_mutex);
  return m_instruments.retry_policy;
}

void DbConnection::before_trip(const std::function<std::string()>& text) {
  StatementHook hook;
  {
    std::lock_guard lock(m_instruments_mutex);
    hook = m_instruments.statement_hook;
    if (m_instruments.trip_log) m_instruments.trip_log->push_back(text());
  }
  // Run outside the lock: the hook may serve messages that send statements.
  if (hook) hook();
}

int DbResult::column_index(std::string_view name) const {
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i] == name) return static_cast<int>(i);
  return -1;
}

DbResult::DbResult(MYSQL_RES* result) : m_result(result) {
  const unsigned fields = mysql_num_fields(result);
  const MYSQL_FIELD* info = mysql_fetch_fields(result);
  for (unsigned i = 0; i < fields; ++i) columns.emplace_back(info[i].name, info[i].name_length);
  row_count = mysql_num_rows(result);
  if (row_count > 0) {
    m_row = mysql_fetch_row(result);
    m_lengths = mysql_fetch_lengths(result);
  }
}

DbResult::~DbResult() { mysql_free_result(m_result); }

bool DbResult::current_field(int column, bool& null, std::string_view& text) const {
  if (!m_row || column < 0 || static_cast<std::size_t>(column) >= columns.size()) return false;
  const auto i = static_cast<std::size_t>(column);
  null = m_row[i] == nullptr;
  text = null ? std::string_view() : std::string_view(m_row[i], m_lengths[i]);
  return true;
}

bool DbResult::next() {
  if (m_cursor >= row_count) return false;
  ++m_cursor;
  // Past the last row the last row stays readable.
  if (m_cursor < row_count) {
    m_row = mysql_fetch_row(m_result);
    m_lengths = mysql_fetch_lengths(m_result);
  }
  return true;
}

bool DbResult::seek(std::size_t row) {
  if (row >= row_count) return false;
  mysql_data_seek(m_result, row);
  m_row = mysql_fetch_row(m_result);
  m_lengths = mysql_fetch_lengths(m_result);
  m_cursor = row;
  return true;
}

DbSlot::DbSlot() = default;
DbSlot::~DbSlot() = default;

DbHandle DbSlot::get() const {
  std::lock_guard lock(m_mutex);
  return m_handle;
}

void DbSlot::replace(DbHandle handle) {
  DbHandle old;
  {
    std::lock_guard lock(m_mutex);
    old = std::move(m_handle);
    m_handle = std::move(handle);
  }
  // `old` is released here, outside the slot's lock; the connection closes
  // when the last thread using it lets go.
}

void DbSlot::renew(DbHandle fresh) {
  // No new connection: the one there opens itself again once the server
  // answers, where an empty slot would stay empty until the next renewal.
  if (!fresh) return;
  if (const DbHandle old = get()) {
    // Its lost write is looked for on it, once the server has finished with
    // the lost connection: a connection put beside it would not wait for
    // that, and could find the write missing while it is still on its way.
    if (old->has_unsettled_write()) return;
    old->pass_instruments_to(*fresh);
  }
  replace(std::move(fresh));
}

namespace {

// The first column of the first row a query answers on `mysql`, or none.
std::optional<std::string> first_field(MYSQL* mysql, const std::string& sql) {
  if (mysql_real_query(mysql, sql.data(), sql.size()) != 0) return std::nullopt;
  MYSQL_RES* res = mysql_store_result(mysql);
  if (!res) return std::nullopt;
  std::optional<std::string> out;
  if (MYSQL_ROW row = mysql_fetch_row(res)) out = row[0] ? row[0] : "";
  mysql_free_result(res);
  return out;
}

// Asked once at connect, before the connection counts statements: the
// server's start and this connection's client address as the server sees
// them (empty when the server does not say), and the session's sql_mode
// (none when it could not be read). The process list is not read here: its
// long text column makes the server build an on-disk temporary table for
// every reader, and every till reads this at every connect (the server has
// been seen to crash dropping such tables under many connects).
std::optional<std::string> read_server_run(MYSQL* mysql, DbServerRun& run) {
  // Whether the server is a cluster node is asked in the same trip; a
  // server without the cluster's variables answers NULL.
  static const std::string sql =
      "select @@session.sql_mode, unix_timestamp() - variable_value, "
      "substring_index(user(), '@', -1), (select variable_value from "
      "information_schema.global_variables where variable_name = 'WSREP_ON') from "
      "information_schema.global_status where variable_name = 'UPTIME'";
  if (mysql_real_query(mysql, sql.data(), sql.size()) == 0) {
    if (MYSQL_RES* res = mysql_store_result(mysql)) {
      std::optional<std::string> mode;
      if (MYSQL_ROW row = mysql_fetch_row(res); row && row[0] && row[1] && row[2]) {
        mode = row[0];
        run.started = leading_integer(row[1]);
        run.client_host = row[2];
        run.cluster_node = row[3] && std::string_view(row[3]) == "ON";
      }
      mysql_free_result(res);
      if (mode) return mode;
    }
  }
  // A server that does not tell its run still tells its mode.
  return first_field(mysql, "select @@session.sql_mode");
}

// The modes db_session_mode takes off the server's.
constexpr std::string_view kModesOfOtherReadings[] = {
    "NO_BACKSLASH_ESCAPES", "ANSI_QUOTES", "PIPES_AS_CONCAT", "IGNORE_SPACE",
    "HIGH_NOT_PRECEDENCE", "EMPTY_STRING_IS_NULL", "SIMULTANEOUS_ASSIGNMENT",
    "ONLY_FULL_GROUP_BY", "ANSI", "ORACLE", "MSSQL", "DB2", "POSTGRESQL", "MAXDB",
    "MYSQL323", "MYSQL40"};

// A new connection of the client library to `a`, its session set as every
// connection of the program has it: GBK, rows matched, the session's mode,
// its waits bounded by the trip's deadline and its link watched; `run` gets
// the server's run. Null when it cannot be opened so, or not in
// kDbOpenTimeout.
MYSQL* open_link(const DbAddress& a, DbServerRun& run) {
  init_library();
  const IoDeadline opening(std::min(t_io_deadline, SteadyClock::now() + kDbOpenTimeout));
  auto gbk_host = text_or_null(a.host);
  auto gbk_user = text_or_null(a.user);
  auto gbk_password = text_or_null(a.password);
  auto gbk_database = text_or_null(a.database);
  MYSQL* mysql = mysql_init(nullptr);
  if (!mysql) return nullptr;
  // The charset is set through the client API, not only by a statement, so
  // that escaping and the server agree on GBK from the first byte.
  mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "gbk");
  const unsigned timeout = static_cast<unsigned>(kDbConnectTimeout.count());
  mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  mysql_optionsv(mysql, MARIADB_OPT_IO_WAIT, &wait_for_socket);
  const char* h = gbk_host ? gbk_host->c_str() : nullptr;
  const char* u = gbk_user ? gbk_user->c_str() : nullptr;
  const char* p = gbk_password ? gbk_password->c_str() : nullptr;
  const char* d = gbk_database ? gbk_database->c_str() : nullptr;
  // CLIENT_FOUND_ROWS: an update that matched a row with the same values
  // still counts as done; one that matched nothing is a failure.
  if (!mysql_real_connect(mysql, h, u, p, d, a.port, nullptr, CLIENT_FOUND_ROWS)) {
    mysql_close(mysql);
    return nullptr;
  }
  watch_link(mysql);
  // Every value is quoted with backslash escapes: a session that would read
  // them otherwise is not used at all.
  const std::optional<std::string> mode = read_server_run(mysql, run);
  if (!mode) {
    mysql_close(mysql);
    return nullptr;
  }
  if (const std::string ours = db_session_mode(*mode); ours != *mode) {
    const std::string set = "set session sql_mode=" + sql_text(ours);
    if (mysql_real_query(mysql, set.data(), set.size()) != 0) {
      mysql_close(mysql);
      return nullptr;
    }
  }
  return mysql;
}

// Whether the server has closed the connection while it was not asked
// anything: a connection at rest has nothing to read, and one the server
// ended (a kill, a restart, a time-out) reads its end, or the server's last
// word on it; one whose link the keep-alive found dead reads an error.
// Costs no trip. A poll that failed (a signal) says nothing of the link.
bool closed_by_server(MYSQL* mysql) {
  const auto socket = mysql ? mysql_get_socket(mysql) : -1;
  if (socket < 0) return true;
  pollfd watched{static_cast<int>(socket), POLLIN | POLLRDHUP, 0};
  int ready = 0;
  do ready = ::poll(&watched, 1, 0);
  while (ready < 0 && errno == EINTR);
  return ready > 0;
}

// The first word of a statement, after blanks and opening brackets, in
// lower case ("select", "commit").
std::string first_word(std::string_view sql) {
  while (!sql.empty() && (sql.front() == ' ' || sql.front() == '\n' || sql.front() == '(' ||
                          sql.front() == '\t' || sql.front() == '\r'))
    sql.remove_prefix(1);
  std::string word;
  for (const char c : sql) {
    if (!std::isalnum(static_cast<unsigned char>(c))) break;
    word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return word;
}

// A read sends nothing the server keeps: sent again after its connection
// broke, it asks the same question again.
bool is_read(std::string_view sql) {
  const std::string word = first_word(sql);
  return word == "select" || word == "show";
}

// A statement that cannot store anything: a read, one that starts a
// transaction or rolls it back, or one that sets the session. Whatever else
// broke on its way leaves a write's outcome unknown.
bool stores_nothing(std::string_view sql) {
  const std::string word = first_word(sql);
  return word == "select" || word == "show" || word == "start" || word == "begin" ||
         word == "rollback" || word == "set";
}

// COMMIT or ROLLBACK: the end of the transaction open on the connection.
bool ends_transaction(std::string_view sql) {
  const std::string word = first_word(sql);
  return word == "commit" || word == "rollback";
}

// Whether the new connection may take the lost one's place. After a write
// whose outcome is unknown (`wait`), only once the server has finished with
// the lost one (see db_reopen_after_unknown_commit). Otherwise at once; the
// lost one, when it is on this run of the server, is killed without waiting
// for its end: a transaction it left open holds its locks against the other
// tills until the server notices that its link is dead, which may be hours.
// Connection ids are not used twice in one run, so the id names it.
bool old_connection_ended(MYSQL* fresh, unsigned long old, const DbServerRun& was,
                          const DbServerRun& now, bool wait) {
  if (old == 0 || old == mysql_thread_id(fresh)) return true;
  if (!wait) {
    if (was.started != 0 && now.started == was.started) {
      const std::string kill = "kill connection " + std::to_string(old);
      // 1094 when the server has ended it already.
      mysql_real_query(fresh, kill.data(), kill.size());
    }
    return true;
  }
  // Without the run the lost connection was on, nothing shows whether a
  // connection of its id is still it: killing it might end another till's.
  if (was.started == 0 || now.started == 0 || was.client_host.empty()) return false;
  // Another run: the server that had the lost connection has stopped, and
  // with it the connection; what it committed is there. Both starts are the
  // statement's start less the uptime the server reckons from that same
  // moment: one run gives the same second every time. A tolerance of a
  // second would take a server restarted within one for the same run, and
  // kill another till's connection that got the lost one's id in the new
  // run.
  if (now.started != was.started) return true;
  // The server may still be running the lost connection's COMMIT, or its
  // COMMIT may still be in the network: once the server has ended that
  // connection, what it committed is visible and nothing more can come.
  const std::string id = std::to_string(old);
  const std::string lost_connection =
      "select count(*) from information_schema.processlist where id=" + id +
      " and (host=" + sql_text(was.client_host) + " or left(host, " +
      std::to_string(was.client_host.size() + 1) + ")=" + sql_text(was.client_host + ":") + ")";
  const std::string kill = "kill connection " + id;
  for (int i = 0; i < 100; ++i) {
    const std::optional<std::string> count = first_field(fresh, lost_connection);
    if (!count) return false;
    if (*count == "0") return true;
    // 1094 when it has just ended.
    if (i == 0) mysql_real_query(fresh, kill.data(), kill.size());
    else std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

}  // namespace

std::string db_session_mode(std::string_view server_mode) {
  std::string out;
  std::size_t start = 0;
  while (start <= server_mode.size()) {
    std::size_t end = server_mode.find(',', start);
    if (end == std::string_view::npos) end = server_mode.size();
    const std::string_view mode = server_mode.substr(start, end - start);
    const bool dropped = std::find(std::begin(kModesOfOtherReadings),
                                   std::end(kModesOfOtherReadings),
                                   mode) != std::end(kModesOfOtherReadings);
    if (!mode.empty() && !dropped) {
      if (!out.empty()) out += ',';
      out.append(mode);
    }
    start = end + 1;
  }
  return out;
}

DbHandle db_connect(std::string_view host, std::string_view user,
                    std::string_view password, std::string_view database, unsigned port) {
  DbAddress address{std::string(host), std::string(user), std::string(password),
                    std::string(database), port};
  DbServerRun run;
  MYSQL* mysql = open_link(address, run);
  if (!mysql) return nullptr;
  return std::make_shared<DbConnection>(mysql, std::move(address), std::move(run));
}

DbTimeLimit::DbTimeLimit(const DbTimeLimits& limits)
    : m_outer(t_limits), m_outer_deadline(t_whole_deadline) {
  t_limits = limits;
  // An inner scope does not give its work more time than the outer one has
  // left.
  if (limits.whole.count() > 0)
    t_whole_deadline = std::min(t_whole_deadline, SteadyClock::now() + limits.whole);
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

namespace {

// An attempt under way longer than this is likely to be waiting out a link
// that was dead when it began (its connect resent at growing intervals): a
// trip that comes then starts one beside it, which gets through at once if
// the link is back.
constexpr auto kStaleAttempt = std::chrono::milliseconds(1000);

}  // namespace

bool DbConnection::reopen(SteadyClock::time_point until) {
  Reopening& state = *m_reopening;
  MYSQL* fresh = nullptr;
  {
    std::unique_lock lock(state.mutex);
    // The trip waits for attempts that begin after it came, or one under
    // way that is still young (an older one may have begun while the link
    // was dead, and fail or hang for that), for as long as its time lasts.
    std::optional<std::uint64_t> mine;
    for (;;) {
      if (state.fresh && m_unsettled_write && !state.settled) {
        // Opened before a write was lost here: it did not wait for the end
        // of the connection that lost it.
        mysql_close(std::exchange(state.fresh, nullptr));
        state.last_ended = {};
      } else if (state.fresh) {
        fresh = std::exchange(state.fresh, nullptr);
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
          return false;
        } else if (now < may_start) {
          wake = may_start;
        } else {
          mine = state.next++;
          state.running.insert(*mine);
          state.newest_start = now;
          std::thread(attempt_reopen, m_reopening, *mine, m_address, m_server_id.load(),
                      m_server_run, m_unsettled_write.load())
              .detach();
        }
      }
      // A thread that serves its windows (DbWaitServing) does so while it
      // waits here too, a slice at a time, the state let go meanwhile.
      const SteadyClock::time_point stop =
          may_serve() ? std::min(wake, SteadyClock::now() + t_serve_slice) : wake;
      if (state.changed.wait_until(lock, stop) == std::cv_status::timeout && stop < wake) {
        lock.unlock();
        serve_meanwhile();
        lock.lock();
        continue;
      }
      if (SteadyClock::now() >= until && !state.fresh) return false;
    }
    if (state.settled) m_unsettled_write = false;
    m_server_run = state.run;
  }
  if (m_mysql) mysql_close(m_mysql);
  m_mysql = fresh;
  m_server_id = mysql_thread_id(fresh);
  m_multi_statements = false;
  m_ended = false;
  m_transaction_lost = false;
  return true;
}

void DbConnection::attempt_reopen(std::shared_ptr<Reopening> state, std::uint64_t number,
                                  DbAddress address, unsigned long old_id, DbServerRun old_run,
                                  bool unsettled) {
  DbServerRun run;
  MYSQL* fresh = open_link(address, run);
  if (fresh && !old_connection_ended(fresh, old_id, old_run, run, unsettled)) {
    mysql_close(fresh);
    fresh = nullptr;
  }
  std::unique_lock lock(state->mutex);
  state->running.erase(number);
  // One link is enough: another attempt's, left first, is kept.
  if (fresh && !state->abandoned && !state->fresh) {
    state->fresh = fresh;
    state->run = std::move(run);
    state->settled = unsettled;
    fresh = nullptr;
  } else if (!fresh) {
    state->last_ended = SteadyClock::now();
  }
  state->changed.notify_all();
  lock.unlock();
  if (fresh) mysql_close(fresh);
}

bool DbConnection::has_unsettled_write() const { return m_unsettled_write; }

bool DbConnection::refused_in_trip() {
  if (!m_in_trip) return false;
  m_last_error = kDbNotConnected;
  return true;
}

bool DbConnection::in_time_for_trip() {
  if (t_whole_deadline == kNever || SteadyClock::now() < t_whole_deadline) return true;
  // A transaction's statements go whatever the time: one left half way on
  // the server would hold its locks.
  if (!m_ended && server_in_transaction()) return true;
  m_last_error = kDbNotConnected;
  return false;
}

bool DbConnection::server_in_transaction() const { return link_in_transaction(m_mysql); }

bool DbConnection::ready_for_trip(bool ends_transaction) {
  for (;;) {
    if (!m_ended) {
      if (!closed_by_server(m_mysql)) return true;
      // Found ended between trips: a transaction the server had open went
      // with it.
      m_ended = true;
      m_transaction_lost = server_in_transaction();
    }
    if (m_transaction_lost) {
      // The transaction went with the connection: nothing of it may go out
      // on another. Its owner's COMMIT or ROLLBACK finds nothing left to
      // end, and the connection may be opened again after it.
      if (ends_transaction) m_transaction_lost = false;
      m_last_error = CR_SERVER_GONE_ERROR;
      return false;
    }
    const SteadyClock::time_point until =
        std::min(t_whole_deadline, SteadyClock::now() + t_limits.reopen_wait);
    // A statement sent on it while the thread serves its windows meanwhile
    // is refused, as during a trip.
    const TripUnderWay under_way(m_in_trip);
    if (!reopen(until)) {
      m_last_error = kDbNotConnected;
      return false;
    }
    // A link opened a while ago and left waiting may have been ended since:
    // it is looked at like any other.
  }
}

void DbConnection::after_trip(unsigned error, bool writes, bool ends_transaction,
                              bool in_transaction_before) {
  if (!db_connection_broke(error)) return;
  // The library may forget the transaction once it finds the link gone;
  // what the server said before the trip still holds.
  const bool open = in_transaction_before || server_in_transaction();
  m_ended = true;
  m_transaction_lost = open && !ends_transaction;
  if (writes) m_unsettled_write = true;
}

void DbConnection::cut_if_asked() {
  if (std::exchange(m_cut_before_trip, false)) cut_connection(m_mysql);
}

void DbConnection::cut_now(unsigned error) {
  cut_connection(m_mysql);
  m_last_error = error;
  m_ended = true;
  m_transaction_lost = false;
  m_unsettled_write = true;
}

namespace {
constexpr std::string_view kBatchSeparator = ";\n";
}  // namespace

DbOutcome db_run(const DbHandle& db, std::string_view sql) {
  DbOutcome outcome;
  if (!db) return outcome;
  db->before_trip([sql] { return std::string(sql); });
  auto gbk = utf8_to_gbk(sql);
  std::lock_guard lock(db->m_mutex);
  if (db->refused_in_trip()) {
    outcome.error = kDbNotConnected;
    return outcome;
  }
  auto id = std::this_thread::get_id();
  std::erase_if(db->m_pending,
                [&](const auto& p) { return p->thread == id; });
  db->m_last_error = 0;
  if (!gbk) return outcome;
  const bool ends = ends_transaction(sql);
  unsigned broke = 0;  // the error of a read sent once already
  for (;;) {
    if (!db->in_time_for_trip() || !db->ready_for_trip(ends)) {
      // A read asked again reports why it failed the first time.
      if (broke) db->m_last_error = broke;
      outcome.error = db->m_last_error;
      return outcome;
    }
    const bool in_transaction = db->server_in_transaction();
    const IoDeadline trip(trip_deadline(in_transaction));
    const TripUnderWay under_way(db->m_in_trip);
    ++db->m_statements;
    db->cut_if_asked();
    MYSQL* mysql = db->m_mysql;
    bool failed = mysql_real_query(mysql, gbk->data(), gbk->size()) != 0;
    MYSQL_RES* res = nullptr;
    if (!failed && mysql_field_count(mysql) != 0) failed = !(res = mysql_store_result(mysql));
    if (!failed) {
      outcome.ok = true;
      if (!res) {
        outcome.affected = mysql_affected_rows(mysql);
        outcome.insert_id = mysql_insert_id(mysql);
        return outcome;
      }
      auto rows = std::make_unique<DbResult>(res);
      outcome.affected = rows->row_count;
      db->m_pending.push_back(
          std::make_unique<DbConnection::Pending>(DbConnection::Pending{id, std::move(rows)}));
      return outcome;
    }
    outcome.error = mysql_errno(mysql);
    db->m_last_error = outcome.error;
    db->after_trip(outcome.error, !stores_nothing(sql), ends, in_transaction);
    // A read whose connection ended on its way asks again on a new one,
    // once, and only outside a transaction (which went with it); not one cut
    // off when its time was up, which was slow, not lost.
    if (broke || !db->m_ended || in_transaction || !is_read(sql) ||
        SteadyClock::now() >= t_io_deadline)
      return outcome;
    broke = outcome.error;
  }
}

bool db_execute(const DbHandle& db, std::string_view sql) {
  return db_run(db, sql).ok;
}

DbOutcome db_write(const DbHandle& db, std::string_view sql) {
  DbOutcome outcome = db_run(db, sql);
  if (outcome.ok && outcome.affected == 0) outcome.ok = false;
  return outcome;
}

unsigned db_last_error(const DbHandle& db) { return db ? db->m_last_error.load() : 0; }

bool db_is_conflict(unsigned error) {
  return error == 1213 || error == 1205 || error == 1317;
}

bool db_connection_broke(unsigned error) {
  // Errors of the connect itself come only from opening a connection again
  // before a statement, which then was not sent.
  if (error == CR_CONNECTION_ERROR || error == CR_CONN_HOST_ERROR ||
      error == CR_UNKNOWN_HOST)
    return false;
  // 1927: the server killed the connection while the statement ran; 1053:
  // the server is shutting down; 4031: it ended an idle connection.
  return (error >= CR_MIN_ERROR && error <= CR_MAX_ERROR) || error == 1927 || error == 1053 ||
         error == 4031;
}

std::string db_failure_text(unsigned error) {
  if (error == kDbNotConnected)
    return "无法连接数据库服务器（错误" + std::to_string(error) + "）";
  if (db_connection_broke(error)) return "数据库连接中断（错误" + std::to_string(error) + "）";
  if (db_is_conflict(error))
    return "其他收银台正在修改相同的数据，多次重试仍未成功（错误" + std::to_string(error) + "）";
  if (error == 0) return "语句没有发出（没有连接，或含有无法保存的字符）";
  return "数据库拒绝了写入（错误" + std::to_string(error) + "）";
}

DbRows db_store_result(const DbHandle& db) {
  if (!db) return nullptr;
  std::lock_guard lock(db->m_mutex);
  auto id = std::this_thread::get_id();
  auto it = std::find_if(db->m_pending.begin(), db->m_pending.end(),
                         [&](const auto& p) { return p->thread == id; });
  if (it == db->m_pending.end()) return nullptr;
  DbRows rows = std::move((*it)->rows);
  db->m_pending.erase(it);
  return rows;
}

DbRows db_query(const DbHandle& db, std::string_view sql) {
  if (!db) return nullptr;
  std::lock_guard lock(db->mutex());
  if (!db_execute(db, sql)) return nullptr;
  return db_store_result(db);
}

std::uint64_t db_row_count(const DbRows& rows) {
  return rows ? rows->row_count : 0;
}

namespace {

bool read_text(const DbRows& rows, int column, std::string& out) {
  bool null = false;
  std::string_view text;
  if (!rows || !rows->current_field(column, null, text)) return false;
  // Read by its length: a zero byte is part of the text, not its end.
  if (null) out.clear();
  else gbk_to_utf8(text, out);
  return true;
}

}  // namespace

bool db_read_field(const DbRows& rows, std::string_view column,
                   std::string& out) {
  return read_text(rows, rows ? rows->column_index(column) : -1, out);
}

bool db_read_field(const DbRows& rows, int column, std::string& out) {
  return read_text(rows, column, out);
}

bool db_read_field(const DbRows& rows, std::string_view column,
                   long long& out) {
  bool null = false;
  std::string_view text;
  if (!rows || !rows->current_field(rows->column_index(column), null, text)) return false;
  out = null ? 0 : leading_integer(text);
  return true;
}

std::string db_field(const DbRows& rows, std::string_view column) {
  std::string out;
  db_read_field(rows, column, out);
  return out;
}

bool db_next_row(const DbRows& rows) {
  return rows && rows->next();
}

void db_free_result(DbRows& rows) { rows.reset(); }

bool db_insert(const DbHandle& db, std::string_view table,
               std::string_view assignments) {
  std::string sql = "insert into ";
  sql.append(table).append(" set ").append(assignments);
  return db_execute(db, sql);
}

bool db_update(const DbHandle& db, std::string_view table,
               std::string_view assignments, std::string_view condition) {
  std::string sql = "update ";
  sql.append(table).append(" set ").append(assignments);
  if (!condition.empty()) sql.append(" where ").append(condition);
  return db_execute(db, sql);
}

bool db_delete(const DbHandle& db, std::string_view table,
               std::string_view condition) {
  std::string sql = "delete from ";
  sql.append(table);
  if (!condition.empty()) sql.append(" where ").append(condition);
  return db_execute(db, sql);
}

DbTransaction::DbTransaction(DbHandle db) : m_db(std::move(db)) {
  if (!m_db) return;
  m_lock = std::unique_lock(m_db->mutex());
  // From here on the server reports the transaction open, and the
  // connection is not opened again under it.
  m_began = db_execute(m_db, "start transaction");
}

DbTransaction::~DbTransaction() {
  if (m_began && !m_done) db_execute(m_db, "rollback");
}

bool DbTransaction::commit() { return commit_outcome() == DbCommit::Committed; }

DbCommit DbTransaction::commit_outcome() {
  if (!m_began || m_done) return DbCommit::Failed;
  m_done = true;
  const DbCommitFault fault = m_db->take_commit_fault();
  if (fault == DbCommitFault::BreakBeforeCommit) m_db->m_cut_before_trip = true;
  const DbOutcome outcome = db_run(m_db, "commit");
  if (outcome.ok && fault == DbCommitFault::LoseCommitAnswer) {
    m_db->cut_now(CR_SERVER_LOST);
    return DbCommit::Unknown;
  }
  if (outcome.ok) return DbCommit::Committed;
  return db_connection_broke(outcome.error) ? DbCommit::Unknown : DbCommit::Failed;
}

namespace {

// Between half and all of `pause`, drawn afresh for every pause.
std::chrono::milliseconds jittered(std::chrono::milliseconds pause) {
  thread_local std::minstd_rand random{std::random_device{}()};
  const auto half = pause.count() / 2;
  std::uniform_int_distribution<long long> draw(half, std::max<long long>(half, pause.count()));
  return std::chrono::milliseconds(draw(random));
}

// The pacing of a transaction run again after conflicts: growing, jittered
// pauses for as long as the retry policy of its connection allows.
class ConflictRetries {
 public:
  explicit ConflictRetries(DbRetryPolicy policy)
      : m_policy(policy),
        m_deadline(std::chrono::steady_clock::now() + m_policy.time_limit),
        m_pause(m_policy.first_pause) {}

  // After a failed try with `error`: true, after a pause, when the work is
  // to run again.
  bool again(unsigned error) {
    const auto wait = jittered(m_pause);
    if (!db_is_conflict(error) || std::chrono::steady_clock::now() + wait > m_deadline)
      return false;
    std::this_thread::sleep_for(wait);
    m_pause = std::min(m_pause * 2, m_policy.longest_pause);
    return true;
  }

 private:
  DbRetryPolicy m_policy;
  std::chrono::steady_clock::time_point m_deadline;
  std::chrono::milliseconds m_pause;
};

}  // namespace

DbCommit db_run_transaction(const DbHandle& db,
                            const std::function<bool(const DbHandle&)>& work) {
  ConflictRetries retries(db ? db->retry_policy() : DbRetryPolicy{});
  for (;;) {
    DbCommit result = DbCommit::Failed;
    unsigned error = 0;
    {
      DbTransaction transaction(db);
      if (!transaction.ok()) return DbCommit::Failed;
      if (work(transaction.db()))
        result = transaction.commit_outcome();
      // Read before the rollback of a failed try runs a statement of its own.
      error = db_last_error(db);
    }
    if (result != DbCommit::Failed || !retries.again(error)) {
      // The rollback may have succeeded since: keep the cause for the caller.
      if (result == DbCommit::Failed) db->m_last_error = error;
      return result;
    }
  }
}

namespace {

// The result of the statement the server has just answered, or its failure.
DbBatchResult statement_result(MYSQL* mysql, bool failed) {
  DbBatchResult r;
  if (failed) {
    r.outcome.error = mysql_errno(mysql);
  } else if (mysql_field_count(mysql) == 0) {
    r.outcome.ok = true;
    r.outcome.affected = mysql_affected_rows(mysql);
    r.outcome.insert_id = mysql_insert_id(mysql);
  } else if (MYSQL_RES* res = mysql_store_result(mysql)) {
    r.rows = std::make_unique<DbResult>(res);
    r.outcome.ok = true;
    r.outcome.affected = r.rows->row_count;
  } else {
    r.outcome.error = mysql_errno(mysql);
  }
  return r;
}

// The statements one trip each, stopping at the first that fails.
void run_one_by_one(MYSQL* mysql, const std::vector<std::string>& gbk,
                    std::vector<DbBatchResult>& results, std::atomic<std::uint64_t>& trips) {
  for (const std::string& statement : gbk) {
    const IoDeadline trip(trip_deadline(link_in_transaction(mysql)));
    ++trips;
    const bool failed = mysql_real_query(mysql, statement.data(), statement.size()) != 0;
    results.push_back(statement_result(mysql, failed));
    if (!results.back().outcome.ok) return;
  }
}

// The statements as one trip. Every result the server sends is read, so the
// connection is ready for the next statement; false when the trip did not
// end as a server ends one (a result after a failed statement, or the
// results ending early without a failure).
bool run_as_one_trip(MYSQL* mysql, const std::string& joined, std::size_t sent,
                     std::vector<DbBatchResult>& results) {
  int status = mysql_real_query(mysql, joined.data(), joined.size());
  for (;;) {
    results.push_back(statement_result(mysql, status != 0));
    if (!results.back().outcome.ok) break;
    // 0: another result follows; -1: that was the last; above 0: the next
    // statement failed.
    status = mysql_next_result(mysql);
    if (status == -1) return results.size() == sent;
  }
  const bool connection_ended = db_connection_broke(results.back().outcome.error);
  bool ran_on = false;
  while (!connection_ended && mysql_more_results(mysql)) {
    if (mysql_next_result(mysql) != 0) {
      ran_on = true;
      break;
    }
    ran_on = true;
    if (MYSQL_RES* res = mysql_store_result(mysql)) mysql_free_result(res);
  }
  return !ran_on;
}

}  // namespace

std::vector<DbBatchResult> db_run_batch(const DbHandle& db,
                                        const std::vector<std::string>& statements) {
  std::vector<DbBatchResult> results;
  if (!db || statements.empty()) return results;
  db->before_trip([&statements] {
    std::string text;
    for (const std::string& statement : statements) {
      if (!text.empty()) text += kBatchSeparator;
      text += statement;
    }
    return text;
  });
  std::vector<std::string> gbk;
  gbk.reserve(statements.size());
  for (const std::string& statement : statements) {
    auto text = utf8_to_gbk(statement);
    if (!text) {
      db->m_last_error = 0;
      return results;
    }
    gbk.push_back(std::move(*text));
  }
  std::lock_guard lock(db->m_mutex);
  if (db->refused_in_trip()) return results;
  const auto id = std::this_thread::get_id();
  std::erase_if(db->m_pending, [&](const auto& p) { return p->thread == id; });
  db->m_last_error = 0;
  const bool ends = ends_transaction(statements.back());
  if (!db->in_time_for_trip() || !db->ready_for_trip(ends)) return results;
  bool writes = false;
  for (const std::string& statement : statements) writes = writes || !stores_nothing(statement);
  MYSQL* mysql = db->m_mysql;
  const bool in_transaction = db->server_in_transaction();
  const TripUnderWay under_way(db->m_in_trip);
  results.reserve(statements.size());
  if (db->sends_one_statement_a_trip()) {
    db->cut_if_asked();
    run_one_by_one(mysql, gbk, results, db->m_statements);
  } else {
    const IoDeadline trip(trip_deadline(in_transaction));
    // Asked for once per connection, and only by the work that sends
    // batches, so that every other statement keeps going out alone.
    if (!db->m_multi_statements) {
      if (mysql_set_server_option(mysql, MYSQL_OPTION_MULTI_STATEMENTS_ON) != 0) {
        db->m_last_error = mysql_errno(mysql);
        db->after_trip(db->m_last_error, false, false, in_transaction);
        return results;
      }
      db->m_multi_statements = true;
    }
    ++db->m_statements;
    db->cut_if_asked();
    std::string joined;
    for (const std::string& statement : gbk) {
      if (!joined.empty()) joined += kBatchSeparator;
      joined += statement;
    }
    if (!run_as_one_trip(mysql, joined, statements.size(), results)) {
      // What ran of the trip is not known: its last result says so.
      DbBatchResult odd;
      odd.outcome.error = kDbTripEndedOddly;
      if (!results.empty() && !results.back().outcome.ok) results.back() = std::move(odd);
      else results.push_back(std::move(odd));
    }
  }
  if (!results.empty() && !results.back().outcome.ok) {
    db->m_last_error = results.back().outcome.error;
    db->after_trip(db->m_last_error, writes, ends, in_transaction);
  }
  return results;
}

namespace {

bool batch_ran_whole(const std::vector<DbBatchResult>& results, std::size_t sent) {
  return results.size() == sent && results.back().outcome.ok;
}

}  // namespace

DbCommit db_run_two_trip_transaction(const DbHandle& db, const std::vector<std::string>& reads,
                                     const DbDecide& decide, DbFailedStatement* failed) {
  DbFailedStatement ignored;
  if (!failed) failed = &ignored;
  *failed = {};
  if (!db) return DbCommit::Failed;
  ConflictRetries retries(db->retry_policy());
  std::unique_lock lock(db->m_mutex);
  std::vector<std::string> first{"start transaction"};
  first.insert(first.end(), reads.begin(), reads.end());
  for (;;) {
    unsigned error = 0;
    *failed = {};
    std::vector<DbBatchResult> got = db_run_batch(db, first);
    const bool began = !got.empty() && got.front().outcome.ok;
    if (!began && (got.empty() || db_connection_broke(db_last_error(db))))
      return DbCommit::Failed;
    // From here on the server reports the transaction open, and the
    // connection is not opened again under it.
    if (batch_ran_whole(got, first.size())) {
      got.erase(got.begin());
      std::optional<std::vector<std::string>> writes = decide(got);
      if (writes) {
        writes->push_back("commit");
        const DbCommitFault fault = db->take_commit_fault();
        if (fault == DbCommitFault::BreakBeforeCommit) db->m_cut_before_trip = true;
        const std::vector<DbBatchResult> done = db_run_batch(db, *writes);
        if (batch_ran_whole(done, writes->size())) {
          if (fault != DbCommitFault::LoseCommitAnswer) return DbCommit::Committed;
          db->cut_now(CR_SERVER_LOST);
          return DbCommit::Unknown;
        }
        error = db_last_error(db);
        // The trip ended with the connection: COMMIT may have run.
        if (db_connection_broke(error)) return DbCommit::Unknown;
        if (!done.empty() && done.size() < writes->size())
          failed->write = static_cast<int>(done.size()) - 1;
      }
    } else {
      error = db_last_error(db);
      // The first result is the transaction's start.
      if (got.size() >= 2) failed->read = static_cast<int>(got.size()) - 2;
    }
    db_execute(db, "rollback");
    if (!retries.again(error)) {
      db->m_last_error = error;
      return DbCommit::Failed;
    }
  }
}

DbCommit db_run_one_trip_transaction(const DbHandle& db, const std::vector<std::string>& statements,
                                     std::vector<DbBatchResult>& results, int* failed) {
  int ignored = -1;
  if (!failed) failed = &ignored;
  *failed = -1;
  results.clear();
  if (!db) return DbCommit::Failed;
  ConflictRetries retries(db->retry_policy());
  std::unique_lock lock(db->m_mutex);
  std::vector<std::string> trip{"start transaction"};
  trip.insert(trip.end(), statements.begin(), statements.end());
  trip.push_back("commit");
  for (;;) {
    const DbCommitFault fault = db->take_commit_fault();
    if (fault == DbCommitFault::BreakBeforeCommit) db->m_cut_before_trip = true;
    std::vector<DbBatchResult> got = db_run_batch(db, trip);
    if (batch_ran_whole(got, trip.size())) {
      got.erase(got.begin());
      got.pop_back();
      results = std::move(got);
      if (fault != DbCommitFault::LoseCommitAnswer) return DbCommit::Committed;
      db->cut_now(CR_SERVER_LOST);
      return DbCommit::Unknown;
    }
    const unsigned error = db_last_error(db);
    // The first result is the transaction's start.
    *failed = got.size() >= 2 && got.size() - 2 < statements.size()
                  ? static_cast<int>(got.size()) - 2
                  : -1;
    // Nothing sent (a text GBK cannot hold, no connection): nothing to roll
    // back.
    if (got.empty()) return DbCommit::Failed;
    // The trip ended with the connection: COMMIT may have run.
    if (db_connection_broke(error)) return DbCommit::Unknown;
    db_execute(db, "rollback");
    if (!retries.again(error)) {
      db->m_last_error = error;
      return DbCommit::Failed;
    }
  }
}

DbHandle db_reopen_after_unknown_commit(const DbHandle& lost) {
  if (!lost) return nullptr;
  std::lock_guard lock(lost->m_mutex);
  // Opened again whatever it looks like, as any connection whose write broke
  // on its way: one whose COMMIT went unanswered is not trusted with the
  // next statement, and the new one waits for the server to end it. The
  // COMMIT ended the transaction, one way or the other.
  lost->m_ended = true;
  lost->m_unsettled_write = true;
  lost->m_transaction_lost = false;
  if (!lost->ready_for_trip(false)) return nullptr;
  return lost;
}

DbHandle connect_database(const std::filesystem::path& run_dir, bool remote, DbTarget target) {
  const ShopSettings settings(run_dir);
  std::string host = read_whole_text(run_dir / "ipconfig.txt");
  std::string password =
      remote ? remote_db_password() : read_whole_text(run_dir / "seething.txt");
  std::string database =
      target == DbTarget::Store ? settings.store_database() : settings.shop_database();
  DbHandle db = db_connect(host, "root", password, database, remote ? 3336 : 3306);
  if (db) db_execute(db, "SET NAMES GBK");
  return db;
}

RenewedConnections open_renewed_connections(const std::filesystem::path& run_dir) {
  const bool remote = ShopSettings(run_dir).remote_mode();
  // All four at once: a server that does not answer costs one connect
  // time-out, not four.
  const auto open = [&](DbTarget target) {
    return std::async(std::launch::async,
                      [&run_dir, remote, target] { return connect_database(run_dir, remote, target); });
  };
  auto store = open(DbTarget::Store), lookup = open(DbTarget::Store),
       spare = open(DbTarget::Store), shop = open(DbTarget::Shop);
  return {store.get(), lookup.get(), spare.get(), shop.get()};
}

void put_renewed_connections(Databases& databases, RenewedConnections renewed) {
  databases.store_db.renew(std::move(renewed.store));
  databases.lookup_db.renew(std::move(renewed.lookup));
  databases.spare_db.renew(std::move(renewed.spare));
  databases.shop_db.renew(std::move(renewed.shop));
}

void renew_all_connections(Databases& databases, const std::filesystem::path& run_dir) {
  put_renewed_connections(databases, open_renewed_connections(run_dir));
}

std::string build_remote_db_password(const ShopSettings& settings, std::string_view httpso_text) {
  const std::string a = settings.remote_password_marker_a();
  const std::string b = settings.remote_password_marker_b();
  const std::string c = settings.remote_password_marker_c();
  return text_between(httpso_text, a, b) + text_between(httpso_text, b, c);
}

void set_remote_db_password(std::string password) {
  std::lock_guard lock(g_remote_mutex);
  g_remote_password = std::move(password);
}

std::string remote_db_password() {
  std::lock_guard lock(g_remote_mutex);
  return g_remote_password;
}

}  // namespace kasvel
