#include "batch_insert.h"

#include <vector>

namespace kasvel {
namespace {

// A statement stays well below the server's max_allowed_packet (16 MB by
// default) and below the size at which one statement stops paying off.
constexpr std::size_t kRowsPerStatement = 500;
constexpr std::size_t kBytesPerStatement = 1u << 20;

}  // namespace

BatchInsertOutcome insert_in_batches(const DbHandle& db, std::string_view head, std::size_t count,
                                     const std::function<std::string(std::size_t)>& values) {
  BatchInsertOutcome out;
  std::string sql;
  std::size_t first = 0;  // the first row of `sql`
  const std::string start = std::string(head) + " values ";
  auto send = [&](std::size_t end) {
    const DbOutcome sent = db_run(db, sql);
    if (sent.ok) {
      if (first == 0) out.first_id = sent.insert_id;
      return true;
    }
    out.error = db_last_error(db);
    if (db_connection_broke(out.error) || end - first == 1) {
      if (!db_connection_broke(out.error)) out.refused_row = first;
      return false;
    }
    // A failed statement stores none of its rows: they go again one by one.
    for (std::size_t i = first; i < end; ++i) {
      if (db_run(db, start + values(i)).ok) continue;
      const unsigned error = db_last_error(db);
      if (!db_connection_broke(error)) out.refused_row = i;
      out.error = error;
      return false;
    }
    return false;  // every row alone went in; nothing names a culprit
  };
  for (std::size_t i = 0; i < count; ++i) {
    const std::string row = values(i);
    if (i > first && (i - first >= kRowsPerStatement || sql.size() + row.size() > kBytesPerStatement)) {
      if (!send(i)) return out;
      first = i;
    }
    if (i == first) {
      sql = start;
    } else {
      sql += ',';
    }
    sql += row;
  }
  if (count > 0 && !send(count)) return out;
  out.ok = true;
  return out;
}

}  // namespace kasvel
