// The connection: its trips to the server, what it learns from each (the
// server's transaction, a link that ended, a write whose outcome is now
// unknown), its seams, and the settling of a write whose answer was lost.

#include "database.h"

#include "db_layer.h"
#include "gbk.h"

#include <errmsg.h>
#include <mysql.h>

#include <algorithm>
#include <thread>
#include <utility>

namespace kasvel {

using db_layer::IoDeadline;
using db_layer::SteadyClock;

// This thread's stored result and counts of the last statement.
struct DbConnection::Pending {
  std::thread::id thread;
  DbRows rows;
};

namespace {

std::uint64_t next_connection_number() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

// What this thread reads as a connection's last error in place of the
// connection's own, by the connection's number. Two kinds:
// - its giving up waiting for the connection while another thread held it
//   (kDbConnectionBusy), kept until the thread next holds the connection;
// - a statement of its refused in the middle of its own trip on the
//   connection, sent while it served its windows (kDbNotConnected), kept
//   until that trip ends or the thread takes the connection for another
//   statement.
// Either way the error is the thread's, not the connection's: the error in
// the connection is the holder's or the trip's, and the holder may be about
// to decide on it what became of its work.
thread_local std::vector<std::pair<std::uint64_t, unsigned>> t_own_errors;

void own_error(std::uint64_t connection, unsigned error) {
  for (auto& [number, own] : t_own_errors)
    if (number == connection) {
      own = error;
      return;
    }
  t_own_errors.emplace_back(connection, error);
}

void forget_own_error(std::uint64_t connection) {
  if (!t_own_errors.empty())
    std::erase_if(t_own_errors, [connection](const auto& e) { return e.first == connection; });
}

std::optional<unsigned> own_error_of(std::uint64_t connection) {
  for (const auto& [number, own] : t_own_errors)
    if (number == connection) return own;
  return std::nullopt;
}

}  // namespace

DbConnection::DbConnection(MYSQL* mysql, DbAddress address, DbLink link)
    : m_mysql(mysql),
      m_address(std::move(address)),
      m_link(std::move(link)),
      m_reopening(db_layer::make_reopening()),
      m_number(next_connection_number()) {
  if (mysql && m_link.id == 0) m_link.id = mysql_thread_id(mysql);
}

DbConnection::~DbConnection() {
  db_layer::end_reopening(*m_reopening);
  if (m_mysql) mysql_close(m_mysql);
}

unsigned long DbConnection::server_id() const {
  std::lock_guard lock(m_link_mutex);
  return m_link.id;
}

DbServerRun DbConnection::server_run() const {
  std::lock_guard lock(m_link_mutex);
  return m_link.run;
}

DbLink DbConnection::link() const {
  std::lock_guard lock(m_link_mutex);
  return m_link;
}

void DbConnection::set_link(DbLink link) {
  std::lock_guard lock(m_link_mutex);
  m_link = std::move(link);
}

void DbConnection::name_lost_link(std::optional<DbLink> lost) {
  std::lock_guard lock(m_link_mutex);
  m_lost_link = lost ? std::move(*lost) : m_link;
}

// --- the seams --------------------------------------------------------------------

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
  return m_link.run.cluster_node;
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

// --- a trip -------------------------------------------------------------------------

bool DbConnection::refused_in_trip() {
  if (!m_in_trip) return false;
  // Said to this thread alone: the trip under way has yet to write its own
  // outcome, which its sender reads once it returns.
  own_error(m_number, kDbNotConnected);
  return true;
}

bool DbConnection::in_time_for_trip() {
  const SteadyClock::time_point whole = db_layer::whole_deadline();
  if (whole == db_layer::kNever || SteadyClock::now() < whole) return true;
  // A transaction's statements go whatever the time: one left half way on
  // the server would hold its locks.
  if (!m_ended && server_in_transaction()) return true;
  m_last_error = kDbNotConnected;
  return false;
}

bool DbConnection::server_in_transaction() const { return db_layer::link_in_transaction(m_mysql); }

bool DbConnection::ready_for_trip(bool ends_transaction) {
  for (;;) {
    if (!m_ended) {
      if (!db_layer::closed_by_server(m_mysql)) return true;
      // Found ended between trips: a transaction the server had open went
      // with it.
      m_ended = true;
      name_lost_link();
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
        std::min(db_layer::whole_deadline(),
                 SteadyClock::now() + db_layer::thread_limits().reopen_wait);
    if (const unsigned why = reopen(until); why != 0) {
      m_last_error = why;
      return false;
    }
    // A link opened a while ago may have been ended since: it is looked at
    // like any other.
  }
}

long DbConnection::lock_wait_wanted() const {
  // A lock another till holds is waited for well within the trip's time
  // (half of it, in whole seconds as the server takes them), so that the
  // server answers that the rows are busy before the trip is cut as if the
  // link had died: the connection and its transaction stay, and the
  // cashier is told the goods are busy, not that the link broke. Work
  // without a trip limit waits as the server is set to.
  const auto trip = db_layer::thread_limits().trip;
  if (trip.count() <= 0) return 0;
  return std::max<long>(
      1, static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(trip).count() / 2));
}

std::string DbConnection::lock_wait_statement(long wanted) const {
  if (wanted == m_lock_wait) return {};
  return "set session innodb_lock_wait_timeout=" +
         (wanted > 0 ? std::to_string(wanted) : std::string("default"));
}

void DbConnection::after_trip(unsigned error, bool ends_transaction, bool in_transaction_before) {
  if (!db_connection_broke(error)) return;
  // The library may forget the transaction once it finds the link gone;
  // what the server said before the trip still holds.
  const bool open = in_transaction_before || server_in_transaction();
  m_ended = true;
  name_lost_link();
  m_transaction_lost = open && !ends_transaction;
}

void DbConnection::cut_if_asked() {
  if (std::exchange(m_cut_before_trip, false)) db_layer::cut_link(m_mysql);
}

void DbConnection::cut_now(unsigned error) {
  db_layer::cut_link(m_mysql);
  m_last_error = error;
  m_ended = true;
  name_lost_link();
  m_transaction_lost = false;
}

DbConnection::Trip::Trip(DbConnection& c, bool ends_transaction)
    : m_c(c), m_ends_transaction(ends_transaction) {
  db_window_wait_begins();
  if (c.refused_in_trip()) return;
  const auto id = std::this_thread::get_id();
  std::erase_if(c.m_pending, [&](const auto& p) { return p->thread == id; });
  c.m_last_error = 0;
  // A statement sent on it while this thread serves its windows meanwhile
  // (the reopening's wait included) is refused.
  c.m_in_trip = m_marked = true;
  if (!c.in_time_for_trip() || !c.ready_for_trip(ends_transaction)) return;
  m_in_transaction = c.server_in_transaction();
  m_ready = true;
}

std::string DbConnection::Trip::lock_wait_statement(std::string_view sql) {
  m_lock_wait = m_c.lock_wait_wanted();
  if (m_lock_wait == m_c.m_lock_wait) return {};
  // Back to the server's own wait only for a statement that may wait for a
  // lock: a read outside a transaction takes none (save one that asks for
  // it), and a report after a sale costs no trip for it. The other way the
  // setting goes with the first trip under limits, whatever it is: a
  // connection sets it once, and no look-up looks into its statement.
  if (m_lock_wait == 0 && !m_in_transaction && db_layer::is_read(sql) &&
      !db_layer::locking_read(sql))
    return {};
  return m_c.lock_wait_statement(m_lock_wait);
}

void DbConnection::Trip::lock_wait_set() { m_c.m_lock_wait = m_lock_wait; }

bool DbConnection::Trip::send_lock_wait(const std::string& set) {
  if (set.empty()) return true;
  const IoDeadline deadline(db_layer::trip_deadline(m_in_transaction));
  send();
  if (mysql_real_query(m_c.m_mysql, set.data(), set.size()) != 0) {
    failed(mysql_errno(m_c.m_mysql));
    return false;
  }
  lock_wait_set();
  return true;
}

DbConnection::Trip::~Trip() {
  if (!m_marked) return;
  m_c.m_in_trip = false;
  // A statement refused meanwhile was told so; its refusal ends here.
  forget_own_error(m_c.m_number);
}

void DbConnection::Trip::send() {
  ++m_c.m_statements;
  m_c.cut_if_asked();
}

void DbConnection::Trip::failed(unsigned error) {
  m_c.m_last_error = error;
  m_c.after_trip(error, m_ends_transaction, m_in_transaction);
}

// --- statements -----------------------------------------------------------------------

DbHandle db_connect(std::string_view host, std::string_view user,
                    std::string_view password, std::string_view database, unsigned port) {
  unsigned error = 0;
  return db_connect(host, user, password, database, port, error);
}

DbHandle db_connect(std::string_view host, std::string_view user,
                    std::string_view password, std::string_view database, unsigned port,
                    unsigned& error) {
  DbAddress address{std::string(host), std::string(user), std::string(password),
                    std::string(database), port};
  DbLink link;
  db_window_wait_begins();
  error = 0;
  MYSQL* mysql = db_layer::open_link(address, link, &error);
  if (!mysql) return nullptr;
  return std::make_shared<DbConnection>(mysql, std::move(address), std::move(link));
}

DbHandle db_connection_like(const DbHandle& model) {
  if (!model) return nullptr;
  return std::make_shared<DbConnection>(nullptr, model->address());
}

DbOutcome DbLayer::run(const DbHandle& db, std::string_view sql) {
  DbOutcome outcome;
  if (!db) return outcome;
  db->before_trip([sql] { return std::string(sql); });
  auto gbk = utf8_to_gbk(sql);
  const DbLock lock = lock_within_limits(*db);
  if (!lock) {
    outcome.error = kDbConnectionBusy;
    return outcome;
  }
  if (!gbk) {
    // Not sent: nothing to open again for it.
    if (!db->refused_in_trip()) {
      std::erase_if(db->m_pending,
                    [id = std::this_thread::get_id()](const auto& p) { return p->thread == id; });
      db->m_last_error = 0;
    }
    outcome.error = last_error(db);
    return outcome;
  }
  const bool ends = db_layer::ends_transaction(sql);
  unsigned broke = 0;  // the error of a read sent once already
  for (;;) {
    DbConnection::Trip trip(*db, ends);
    if (!trip.ready()) {
      // A read asked again reports why it failed the first time.
      if (broke) db->m_last_error = broke;
      // A refused statement's error is this thread's alone.
      outcome.error = last_error(db);
      return outcome;
    }
    if (!trip.send_lock_wait(trip.lock_wait_statement(sql))) {
      outcome.error = db->m_last_error;
      return outcome;
    }
    const IoDeadline deadline(db_layer::trip_deadline(trip.in_transaction()));
    trip.send();
    MYSQL* mysql = trip.link();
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
      db->m_pending.push_back(std::make_unique<DbConnection::Pending>(
          DbConnection::Pending{std::this_thread::get_id(), std::move(rows)}));
      return outcome;
    }
    outcome.error = mysql_errno(mysql);
    trip.failed(outcome.error);
    // A read whose connection ended on its way asks again on a new one,
    // once, and only outside a transaction (which went with it); not one cut
    // off when its time was up, which was slow, not lost.
    if (broke || !db->m_ended || trip.in_transaction() || !db_layer::is_read(sql) ||
        SteadyClock::now() >= db_layer::io_deadline())
      return outcome;
    broke = outcome.error;
  }
}

DbOutcome db_run(const DbHandle& db, std::string_view sql) { return DbLayer::run(db, sql); }

DbLock DbLayer::lock_within_limits(DbConnection& c) {
  DbLock lock(c.m_mutex, std::try_to_lock);
  if (lock) {
    forget_own_error(c.m_number);
    return lock;
  }
  db_window_wait_begins();
  const db_layer::SteadyClock::time_point deadline = db_layer::trip_deadline(false);
  if (deadline == db_layer::kNever && db_layer::slice_end(deadline) == db_layer::kNever) {
    // Nothing to serve, stop or time: wait as long as it takes.
    lock.lock();
    forget_own_error(c.m_number);
    return lock;
  }
  for (;;) {
    const db_layer::SteadyClock::time_point slice = db_layer::slice_end(deadline);
    if (lock.try_lock_until(slice)) {
      forget_own_error(c.m_number);
      return lock;
    }
    if (slice >= deadline || !db_layer::between_slices()) break;
  }
  // The holder may be about to read its own error to decide what became of
  // its work (a conflict to run again, a commit whose answer was lost): the
  // giving up is this thread's alone.
  own_error(c.m_number, kDbConnectionBusy);
  return lock;
}

bool db_execute(const DbHandle& db, std::string_view sql) {
  return db_run(db, sql).ok;
}

DbOutcome db_write(const DbHandle& db, std::string_view sql) {
  DbOutcome outcome = db_run(db, sql);
  if (outcome.ok && outcome.affected == 0) outcome.ok = false;
  return outcome;
}

unsigned DbLayer::last_error(const DbHandle& db) {
  if (!db) return 0;
  if (const std::optional<unsigned> own = own_error_of(db->m_number)) return *own;
  return db->m_last_error.load();
}

unsigned db_last_error(const DbHandle& db) { return DbLayer::last_error(db); }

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
  // A connect that reached no server (refused, unreachable) says the same.
  if (error == kDbNotConnected || error == CR_CONNECTION_ERROR)
    return "无法连接数据库服务器（错误" + std::to_string(error) + "）";
  if (db_connection_broke(error)) return "数据库连接中断（错误" + std::to_string(error) + "）";
  if (error == 1205)
    return "数据正被其他收银台使用，等待超时，请稍后重试（错误" + std::to_string(error) + "）";
  if (db_is_conflict(error))
    return "其他收银台正在修改相同的数据，多次重试仍未成功（错误" + std::to_string(error) + "）";
  if (error == kDbConnectionBusy)
    return "数据库连接正被本机的其他工作占用，等待超时，请稍后重试";
  // The server answered and would not let the till's account in: its
  // accounts are to be looked at, not the network. None of these answers a
  // statement the program sends on an open connection.
  switch (error) {
    case 1045:  // a wrong account or password
      return "数据库服务器拒绝了登录：账户或密码不对（错误1045）";
    case 4151:  // ALTER USER ... ACCOUNT LOCK
      return "数据库服务器拒绝了登录：账户已被锁定（错误4151）";
    case 1040:  // max_connections reached
      return "数据库服务器拒绝了登录：连接数已满（错误1040）";
    case 1044:  // the account may not use the database
    case 1129:  // this machine blocked after failed connects
    case 1130:  // no account may connect from this machine
    case 1203:  // the account's max_user_connections reached
    case 1698:  // the account's way of logging in refused
    case 1862:  // the password expired
      return "数据库服务器拒绝了登录（错误" + std::to_string(error) + "）";
    default:
      break;
  }
  if (error == 0) return "语句没有发出（没有连接，或含有无法保存的字符）";
  return "数据库拒绝了写入（错误" + std::to_string(error) + "）";
}

DbRows DbLayer::store_result(const DbHandle& db) {
  if (!db) return nullptr;
  const DbLock lock = lock_within_limits(*db);
  if (!lock) return nullptr;
  auto id = std::this_thread::get_id();
  auto it = std::find_if(db->m_pending.begin(), db->m_pending.end(),
                         [&](const auto& p) { return p->thread == id; });
  if (it == db->m_pending.end()) return nullptr;
  DbRows rows = std::move((*it)->rows);
  db->m_pending.erase(it);
  return rows;
}

DbRows db_store_result(const DbHandle& db) { return DbLayer::store_result(db); }

DbRows db_query(const DbHandle& db, std::string_view sql) {
  if (!db) return nullptr;
  const DbLock lock = DbLayer::lock_within_limits(*db);
  if (!lock) return nullptr;
  if (!db_execute(db, sql)) return nullptr;
  return db_store_result(db);
}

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

// --- settling a lost write ------------------------------------------------------------

namespace {

// How long a lost connection is waited for once killed: ending one rolls
// back what it left open, which takes a moment on a busy server.
constexpr int kGoneLooks = 50;
constexpr auto kGoneLookPause = std::chrono::milliseconds(100);

}  // namespace

DbLink DbLayer::lost_link(const DbHandle& db) {
  if (!db) return {};
  std::lock_guard lock(db->m_link_mutex);
  return db->m_lost_link;
}

DbLink db_lost_link(const DbHandle& db) { return DbLayer::lost_link(db); }

bool DbLayer::wait_until_gone(const DbHandle& db, const DbLink& lost) {
  if (!db || !lost.named()) return false;
  // The list is read and the kill sent on one link, held for both: a kill
  // sent on a link opened again in between would name an id of another
  // server or run.
  const DbLock lock = lock_within_limits(*db);
  if (!lock) return false;
  // A settle that fails breaks no write of its own: the lost link its
  // caller may still ask for stays the one it was.
  const DbLink lost_before = lost_link(db);
  const auto failed = [&] {
    db->name_lost_link(lost_before);
    return false;
  };
  DbConnection::Trip trip(*db, false);
  if (!trip.ready()) return failed();
  MYSQL* on = trip.link();
  const DbLink now = db->link();
  // One question to the server on the held link; none when it failed.
  const auto ask = [&](auto question) {
    const IoDeadline deadline(db_layer::trip_deadline(false));
    trip.send();
    auto answer = question(on);
    if (!answer) trip.failed(mysql_errno(on));
    return answer;
  };
  // Asked once: whether a connection missing from the list has ended, or
  // only cannot be seen by this account.
  const std::optional<bool> sees_all = ask(db_layer::sees_every_connection);
  if (!sees_all) return failed();
  bool killed = false;
  for (int look = 0; look < kGoneLooks; ++look) {
    const std::optional<db_layer::ProcessHosts> seen = ask(db_layer::read_process_hosts);
    if (!seen) return failed();
    const db_layer::LostLinkState state = db_layer::lost_link_state(lost, now, *seen, *sees_all);
    if (state == db_layer::LostLinkState::Gone) return true;
    if (state == db_layer::LostLinkState::CannotTell) return failed();
    // Listed, or hidden from this account: its COMMIT may be running, or in
    // the network. Once the server has ended it, what it committed is
    // visible and nothing more of it can come. It is killed by its id; where
    // the list cannot show it, the server's answer to that kill is asked at
    // every look instead: no connection of that id runs on the server (it
    // answers so whoever asks), or one runs that this account may not end
    // (another account's, or its own inside another account's trigger) or
    // cannot be told yet. A kill counts once the server took it: one it
    // refused is sent again at the next look, where the connection, out of
    // that trigger, may be the account's own to end (its link dead, it would
    // sit there idle until the server noticed).
    if (state == db_layer::LostLinkState::Unlisted || !killed) {
      const IoDeadline deadline(db_layer::trip_deadline(false));
      trip.send();
      const unsigned answer = db_layer::kill_link(on, lost.id);
      if (db_connection_broke(answer)) {
        trip.failed(answer);
        return failed();
      }
      if (state == db_layer::LostLinkState::Unlisted && answer == db_layer::kNoSuchConnection)
        return true;
      // Taken: it ends as it next looks, and is looked at again at once.
      if (answer == 0 && !std::exchange(killed, true)) continue;
    }
    if (!db_layer::pause_for(kGoneLookPause)) return failed();
  }
  return failed();
}

bool db_wait_until_gone(const DbHandle& db, const DbLink& lost) {
  return DbLayer::wait_until_gone(db, lost);
}

bool db_lost_write_settled(const DbHandle& db) { return db_wait_until_gone(db, db_lost_link(db)); }

}  // namespace kasvel
