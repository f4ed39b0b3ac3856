#pragma once
// Transactions on a connection: one that holds the connection from BEGIN to
// COMMIT, one run again on conflicts with other tills, and the round trips
// that carry several statements at once (a batch, a transaction decided in
// two trips, one sent whole in one trip), for a till on a remote server
// that pays every trip in network time. A COMMIT whose answer was lost
// leaves its outcome Unknown: the write is then looked for, after
// db_wait_until_gone, before anyone is told.

#include "database.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kasvel {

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
  DbLock m_lock;
  bool m_began = false;
  bool m_done = false;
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

}  // namespace kasvel
