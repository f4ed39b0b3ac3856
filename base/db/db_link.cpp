// The link of the client library to a server: opened with the session every
// connection of the program has (GBK, rows matched, a mode our quoting is
// right for), watched so that a dead one is seen within seconds, and named
// as the server knows it, so that a connection lost with a write on its way
// is never mistaken for another.

#include "db_layer.h"

#include "gbk.h"
#include "sql_quote.h"

#include <mysql.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <iterator>

namespace kasvel {
namespace db_layer {
namespace {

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

std::optional<std::string> text_or_null(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return utf8_to_gbk(text);
}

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

// The value of `name` in "NAME=value,NAME=value" ("" when not there).
std::string listed_value(std::string_view list, std::string_view name) {
  std::size_t at = 0;
  while (at < list.size()) {
    std::size_t end = list.find(',', at);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view item = list.substr(at, end - at);
    if (item.size() > name.size() && item.substr(0, name.size()) == name &&
        item[name.size()] == '=')
      return std::string(item.substr(name.size() + 1));
    at = end + 1;
  }
  return {};
}

// Asked once at connect, before the connection counts statements: which
// server this is and its start, and the session's sql_mode (none when it
// could not be read). The server is named by what it says of itself: its
// own id (a hash of its machine and port, on servers that have one), host
// name, port and data folder, so that two servers behind one address (a
// cluster's nodes, a server moved) are told apart even when they started in
// the same second. Whether it is a cluster node is asked in the same trip;
// a server without the cluster's variables has no such row.
std::optional<std::string> read_server_run(MYSQL* mysql, DbServerRun& run) {
  static const std::string sql =
      "select @@session.sql_mode, unix_timestamp() - variable_value, "
      "concat_ws('/', @@hostname, @@port, @@datadir), "
      "(select group_concat(variable_name, '=', variable_value) from "
      "information_schema.global_variables where variable_name in ('WSREP_ON', 'SERVER_UID')) "
      "from information_schema.global_status where variable_name = 'UPTIME'";
  if (mysql_real_query(mysql, sql.data(), sql.size()) == 0) {
    if (MYSQL_RES* res = mysql_store_result(mysql)) {
      std::optional<std::string> mode;
      if (MYSQL_ROW row = mysql_fetch_row(res); row && row[0] && row[1] && row[2]) {
        mode = row[0];
        run.started = leading_integer(row[1]);
        const std::string variables = row[3] ? row[3] : "";
        run.server = listed_value(variables, "SERVER_UID") + "/" + row[2];
        run.cluster_node = listed_value(variables, "WSREP_ON") == "ON";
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

// The items of a list the server writes with `separator` between them
// ("STRICT_TRANS_TABLES,ANSI", "SELECT, PROCESS"), empty ones included.
std::vector<std::string_view> items_of(std::string_view list, std::string_view separator) {
  std::vector<std::string_view> items;
  for (;;) {
    const std::size_t end = list.find(separator);
    items.push_back(list.substr(0, end));
    if (end == std::string_view::npos) return items;
    list.remove_prefix(end + separator.size());
  }
}

}  // namespace

void init_library() {
  std::call_once(g_library_once, [] { mysql_library_init(0, nullptr, nullptr); });
}

MYSQL* open_link(const DbAddress& a, DbLink& link, unsigned* error) {
  init_library();
  const IoDeadline opening(std::min(io_deadline(), SteadyClock::now() + kDbOpenTimeout));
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
    if (error) *error = mysql_errno(mysql);
    mysql_close(mysql);
    return nullptr;
  }
  watch_link(mysql);
  // Every value is quoted with backslash escapes: a session that would read
  // them otherwise is not used at all.
  link = DbLink{};
  link.id = mysql_thread_id(mysql);
  const std::optional<std::string> mode = read_server_run(mysql, link.run);
  if (!mode) {
    if (error) *error = mysql_errno(mysql);
    mysql_close(mysql);
    return nullptr;
  }
  if (const std::string ours = db_session_mode(*mode); ours != *mode) {
    const std::string set = "set session sql_mode=" + sql_text(ours);
    if (mysql_real_query(mysql, set.data(), set.size()) != 0) {
      if (error) *error = mysql_errno(mysql);
      mysql_close(mysql);
      return nullptr;
    }
  }
  return mysql;
}

bool closed_by_server(MYSQL* mysql) {
  // A connection at rest has nothing to read; one the server ended (a kill,
  // a restart, a time-out) reads its end, or the server's last word on it;
  // one whose link the keep-alive found dead reads an error. A poll that
  // failed (a signal) says nothing of the link.
  const auto socket = mysql ? mysql_get_socket(mysql) : -1;
  if (socket < 0) return true;
  pollfd watched{static_cast<int>(socket), POLLIN | POLLRDHUP, 0};
  int ready = 0;
  do ready = ::poll(&watched, 1, 0);
  while (ready < 0 && errno == EINTR);
  return ready > 0;
}

bool link_in_transaction(MYSQL* mysql) {
  unsigned status = 0;
  if (!mysql || mariadb_get_infov(mysql, MARIADB_CONNECTION_SERVER_STATUS, &status) != 0)
    return false;
  return (status & SERVER_STATUS_IN_TRANS) != 0;
}

void cut_link(MYSQL* mysql) {
  const auto socket = mysql_get_socket(mysql);
  if (socket >= 0) ::shutdown(socket, SHUT_RDWR);
}

std::optional<ProcessHosts> read_process_hosts(MYSQL* mysql) {
  static const std::string sql = "show processlist";
  if (mysql_real_query(mysql, sql.data(), sql.size()) != 0) return std::nullopt;
  MYSQL_RES* res = mysql_store_result(mysql);
  if (!res) return std::nullopt;
  ProcessHosts hosts;
  while (MYSQL_ROW row = mysql_fetch_row(res))
    if (row[0] && row[2]) hosts.emplace(static_cast<unsigned long>(leading_integer(row[0])), row[2]);
  mysql_free_result(res);
  return hosts;
}

bool on_run_of(const DbLink& lost, const DbLink& now) {
  // Within one run an id names one connection, and only its id does: the
  // connection that asks may be older or younger than the lost one (a
  // renewal opened before it, a second attempt), and the host the server
  // lists a connection under is its definer's while it runs a trigger,
  // routine or view of another account. The link asking cannot tell of its
  // own end.
  return lost.named() && now.run.server == lost.run.server &&
         now.run.started == lost.run.started && now.id != lost.id;
}

std::optional<bool> sees_every_connection(MYSQL* mysql) {
  static const std::string sql = "show grants";
  if (mysql_real_query(mysql, sql.data(), sql.size()) != 0) return std::nullopt;
  MYSQL_RES* res = mysql_store_result(mysql);
  if (!res) return std::nullopt;
  std::vector<std::string> grants;
  while (MYSQL_ROW row = mysql_fetch_row(res))
    if (row[0]) grants.emplace_back(row[0]);
  mysql_free_result(res);
  return grants_see_every_connection(grants);
}

bool grants_see_every_connection(const std::vector<std::string>& grants) {
  // "GRANT SELECT, PROCESS ON *.* TO `u`@`%`", "GRANT ALL PRIVILEGES ON *.*
  // TO ...", and the active role's lines alike ("... TO `role`"). Anything
  // else (a grant on one database, a role granted) gives no such sight.
  static constexpr std::string_view kGrant = "GRANT ";
  static constexpr std::string_view kOnAll = " ON *.* TO ";
  for (const std::string& line : grants) {
    if (!line.starts_with(kGrant)) continue;
    const std::size_t on = line.find(kOnAll);
    if (on == std::string::npos) continue;
    const std::string_view privileges = std::string_view(line).substr(
        kGrant.size(), on - kGrant.size());
    if (privileges == "ALL PRIVILEGES" || privileges == "ALL") return true;
    for (const std::string_view privilege : items_of(privileges, ", "))
      if (privilege == "PROCESS") return true;
  }
  return false;
}

LostLinkState lost_link_state(const DbLink& lost, const DbLink& now, const ProcessHosts& seen,
                              bool sees_every_connection) {
  if (on_run_of(lost, now)) {
    if (seen.contains(lost.id)) return LostLinkState::There;
    // An account that sees only some connections does not see the lost one
    // while it runs another account's trigger, routine or view, nor another
    // account's connection at all: not listed says nothing then, and the
    // server is asked by id.
    return sees_every_connection ? LostLinkState::Gone : LostLinkState::Unlisted;
  }
  // Another run of its server (both named): the run it was on is over, and
  // it with it. Another server's list says nothing of it: the lost one may
  // still be running there (a cluster node behind the same address).
  if (lost.named() && now.run.server == lost.run.server && now.run.started != 0 &&
      now.run.started != lost.run.started)
    return LostLinkState::Gone;
  return LostLinkState::CannotTell;
}

unsigned kill_link(MYSQL* on, unsigned long id) {
  const std::string kill = "kill connection " + std::to_string(id);
  if (mysql_real_query(on, kill.data(), kill.size()) == 0) return 0;
  return mysql_errno(on);
}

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

bool is_read(std::string_view sql) {
  const std::string word = first_word(sql);
  return word == "select" || word == "show";
}

bool locking_read(std::string_view sql) {
  // Looked for in place, case aside, without a copy of the statement.
  const auto holds = [sql](std::string_view words) {
    const auto same = [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) == b;
    };
    return std::search(sql.begin(), sql.end(), words.begin(), words.end(), same) != sql.end();
  };
  return holds("for update") || holds("lock in share mode");
}

bool ends_transaction(std::string_view sql) {
  const std::string word = first_word(sql);
  return word == "commit" || word == "rollback";
}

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

}  // namespace db_layer

std::string db_session_mode(std::string_view server_mode) {
  std::string out;
  for (const std::string_view mode : db_layer::items_of(server_mode, ",")) {
    const bool dropped = std::find(std::begin(db_layer::kModesOfOtherReadings),
                                   std::end(db_layer::kModesOfOtherReadings),
                                   mode) != std::end(db_layer::kModesOfOtherReadings);
    if (!mode.empty() && !dropped) {
      if (!out.empty()) out += ',';
      out.append(mode);
    }
  }
  return out;
}

}  // namespace kasvel
