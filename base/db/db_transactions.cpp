// Transactions and batches over the connection's trips. Every trip that
// carries COMMIT goes through one CommitTrip, which alone decides what its
// ending means (committed, refused, or unknown because the link broke on
// the way) and plays a test's commit fault at that moment.

#include "db_transactions.h"

#include "db_layer.h"
#include "gbk.h"

#include <errmsg.h>
#include <mysql.h>

#include <algorithm>
#include <random>
#include <thread>

namespace kasvel {

using db_layer::IoDeadline;
using Trip = DbLayer::Trip;

namespace {

constexpr std::string_view kBatchSeparator = ";\n";

// The trip that carries COMMIT, under the commit fault set on the connection
// for its next commit: a cut just before it goes out, or its answer lost
// once it went through.
class CommitTrip {
 public:
  explicit CommitTrip(DbConnection& c) : m_c(c), m_fault(DbLayer::arm_commit_fault(c)) {}

  // What the trip's ending means. Through whole, COMMIT's own answer came
  // back: committed (unless the fault loses that answer now). Otherwise the
  // trip failed with the connection's last error: when the connection broke
  // on the way, COMMIT may have run, and nobody can tell.
  DbCommit outcome(bool through_whole, unsigned error) {
    if (through_whole) {
      if (m_fault != DbCommitFault::LoseCommitAnswer) return DbCommit::Committed;
      DbLayer::lose_answer(m_c, CR_SERVER_LOST);
      return DbCommit::Unknown;
    }
    return db_connection_broke(error) ? DbCommit::Unknown : DbCommit::Failed;
  }

 private:
  DbConnection& m_c;
  DbCommitFault m_fault;
};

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
void run_one_by_one(Trip& trip, const std::vector<std::string>& gbk,
                    std::vector<DbBatchResult>& results) {
  MYSQL* mysql = trip.link();
  for (const std::string& statement : gbk) {
    const IoDeadline deadline(db_layer::trip_deadline(db_layer::link_in_transaction(mysql)));
    trip.send();
    const bool failed = mysql_real_query(mysql, statement.data(), statement.size()) != 0;
    results.push_back(statement_result(mysql, failed));
    if (!results.back().outcome.ok) return;
  }
}

// How a trip of several statements ended.
enum class TripEnd {
  // As a server ends one: every statement answered, or the first that
  // failed answered last.
  AsServerEnds,
  // Its connection broke on the way (the last result says so): what ran of
  // it on the server is not known.
  Broke,
  // Otherwise (a result after a failed statement, fewer results than were
  // sent without a failure): what ran of it is not known either.
  Oddly,
};

// The statements as one trip. Every result the server sends is read, so the
// connection is ready for the next statement.
TripEnd run_as_one_trip(MYSQL* mysql, const std::string& joined, std::size_t sent,
                        std::vector<DbBatchResult>& results) {
  int status = mysql_real_query(mysql, joined.data(), joined.size());
  for (;;) {
    results.push_back(statement_result(mysql, status != 0));
    if (!results.back().outcome.ok) break;
    // 0: another result follows; -1: that was the last; above 0: the next
    // statement failed.
    status = mysql_next_result(mysql);
    if (status == -1) return results.size() == sent ? TripEnd::AsServerEnds : TripEnd::Oddly;
  }
  // A break, of the first statement or a later one, is no end the server
  // gave: nothing more can be read, and nothing said of what ran.
  if (db_connection_broke(results.back().outcome.error)) return TripEnd::Broke;
  bool ran_on = false;
  while (mysql_more_results(mysql)) {
    ran_on = true;
    if (mysql_next_result(mysql) != 0) break;
    if (MYSQL_RES* res = mysql_store_result(mysql)) mysql_free_result(res);
  }
  return ran_on ? TripEnd::Oddly : TripEnd::AsServerEnds;
}

bool batch_ran_whole(const std::vector<DbBatchResult>& results, std::size_t sent) {
  return results.size() == sent && results.back().outcome.ok;
}

}  // namespace

DbTransaction::DbTransaction(DbHandle db) : m_db(std::move(db)) {
  if (!m_db) return;
  m_lock = DbLayer::lock_within_limits(*m_db);
  if (!m_lock) return;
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
  CommitTrip commit(*m_db);
  const DbOutcome outcome = db_run(m_db, "commit");
  return commit.outcome(outcome.ok, outcome.error);
}

DbCommit db_run_transaction(const DbHandle& db,
                            const std::function<bool(const DbHandle&)>& work) {
  if (!db) return DbCommit::Failed;
  ConflictRetries retries(DbLayer::retry_policy(*db));
  // Held across the tries, so that the cause kept for the caller is written
  // by the thread that holds the connection.
  const DbLock lock = DbLayer::lock_within_limits(*db);
  if (!lock) return DbCommit::Failed;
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
      if (result == DbCommit::Failed) DbLayer::set_last_error(*db, error);
      return result;
    }
  }
}

std::vector<DbBatchResult> db_run_batch(const DbHandle& db,
                                        const std::vector<std::string>& statements) {
  std::vector<DbBatchResult> results;
  if (!db || statements.empty()) return results;
  DbLayer::before_trip(*db, [&statements] {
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
    if (!text) break;
    gbk.push_back(std::move(*text));
  }
  const DbLock lock = DbLayer::lock_within_limits(*db);
  if (!lock) return results;
  if (gbk.size() < statements.size()) {
    // Not sent: a text GBK cannot hold.
    DbLayer::set_last_error(*db, 0);
    return results;
  }
  Trip trip(*db, db_layer::ends_transaction(statements.back()));
  if (!trip.ready()) return results;
  MYSQL* mysql = trip.link();
  results.reserve(statements.size());
  // The session's lock wait, where the trip may wait for a lock and the
  // session has another: set in the same trip when it carries several.
  std::string lock_wait;
  for (const std::string& statement : statements)
    if (!(lock_wait = trip.lock_wait_statement(statement)).empty()) break;
  if (DbLayer::sends_one_statement_a_trip(*db)) {
    if (!trip.send_lock_wait(lock_wait)) return results;
    run_one_by_one(trip, gbk, results);
  } else {
    const IoDeadline deadline(db_layer::trip_deadline(trip.in_transaction()));
    // Asked for once per connection, and only by the work that sends
    // batches, so that every other statement keeps going out alone.
    bool& multi = DbLayer::multi_statements(*db);
    if (!multi) {
      if (mysql_set_server_option(mysql, MYSQL_OPTION_MULTI_STATEMENTS_ON) != 0) {
        trip.failed(mysql_errno(mysql));
        return results;
      }
      multi = true;
    }
    trip.send();
    std::string joined = lock_wait;
    for (const std::string& statement : gbk) {
      if (!joined.empty()) joined += kBatchSeparator;
      joined += statement;
    }
    const std::size_t sent = statements.size() + (lock_wait.empty() ? 0 : 1);
    const TripEnd end = run_as_one_trip(mysql, joined, sent, results);
    if (!lock_wait.empty() && !results.empty() && results.front().outcome.ok) {
      results.erase(results.begin());
      trip.lock_wait_set();
    }
    // A trip whose connection broke ends with the break's own failure,
    // which says as much; one that ended oddly is marked so.
    if (end == TripEnd::Oddly) {
      // What ran of the trip is not known: its last result says so.
      DbBatchResult odd;
      odd.outcome.error = kDbTripEndedOddly;
      if (!results.empty() && !results.back().outcome.ok) results.back() = std::move(odd);
      else results.push_back(std::move(odd));
    }
  }
  if (!results.empty() && !results.back().outcome.ok) trip.failed(results.back().outcome.error);
  return results;
}

DbCommit db_run_two_trip_transaction(const DbHandle& db, const std::vector<std::string>& reads,
                                     const DbDecide& decide, DbFailedStatement* failed) {
  DbFailedStatement ignored;
  if (!failed) failed = &ignored;
  *failed = {};
  if (!db) return DbCommit::Failed;
  ConflictRetries retries(DbLayer::retry_policy(*db));
  const DbLock lock = DbLayer::lock_within_limits(*db);
  if (!lock) return DbCommit::Failed;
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
        CommitTrip commit(*db);
        const std::vector<DbBatchResult> done = db_run_batch(db, *writes);
        error = db_last_error(db);
        const DbCommit outcome = commit.outcome(batch_ran_whole(done, writes->size()), error);
        if (outcome != DbCommit::Failed) return outcome;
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
      DbLayer::set_last_error(*db, error);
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
  ConflictRetries retries(DbLayer::retry_policy(*db));
  const DbLock lock = DbLayer::lock_within_limits(*db);
  if (!lock) return DbCommit::Failed;
  std::vector<std::string> trip{"start transaction"};
  trip.insert(trip.end(), statements.begin(), statements.end());
  trip.push_back("commit");
  for (;;) {
    CommitTrip commit(*db);
    std::vector<DbBatchResult> got = db_run_batch(db, trip);
    const unsigned error = db_last_error(db);
    if (batch_ran_whole(got, trip.size())) {
      got.erase(got.begin());
      got.pop_back();
      results = std::move(got);
      return commit.outcome(true, error);
    }
    // The first result is the transaction's start.
    *failed = got.size() >= 2 && got.size() - 2 < statements.size()
                  ? static_cast<int>(got.size()) - 2
                  : -1;
    // Nothing sent (a text GBK cannot hold, no connection): nothing to roll
    // back.
    if (got.empty()) return DbCommit::Failed;
    const DbCommit outcome = commit.outcome(false, error);
    if (outcome != DbCommit::Failed) return outcome;
    db_execute(db, "rollback");
    if (!retries.again(error)) {
      DbLayer::set_last_error(*db, error);
      return DbCommit::Failed;
    }
  }
}

}  // namespace kasvel
