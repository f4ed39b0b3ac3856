#pragma once
// A read a window waits on (a list, a search, a report, a record).
//
// A short read (a record by its key, a look-up) runs on the window thread as
// a sale is (read_waiting), serving the windows while one of its statements
// waits on the network, so that a window on a link that died stays drawn and
// the please-wait notice comes up, where it would otherwise be still for as
// long as the system takes to give up on the link. A read answered at once
// costs nothing more.
//
// A read that may be long (a report, an export, a list of a whole table)
// runs on a thread of its own, on connections of its own (read_apart): its
// rows are read and converted there while the window thread serves its
// windows, and it never holds a connection a sale or a look-up of the
// window thread waits for.
//
// Either keeps whatever time limits its caller set (none for a report over
// a million sales: it is waited for, never cut). What the read returns says
// whether the database answered (an optional, a `Found::Failed`, a rows
// object that is not ok): the window tells a failed read with
// tell_look_up_failure (look_up_failure.h) and keeps what it showed and
// what was typed.

#include "please_wait.h"
#include "services.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace kasvel {

template <typename Read>
std::invoke_result_t<Read&> read_waiting(Services& services, Read&& read,
                                         PleaseWait::Show when = PleaseWait::Show::WhenSlow) {
  PleaseWait wait(services.please_wait, services.databases, when);
  std::optional<std::invoke_result_t<Read&>> result;
  wait.run_serving_windows([&] { result.emplace(read()); });
  return std::move(*result);
}

// The connections of a read apart: each like the one of the program's slot
// it stands for (db_connection_like), made when the read first asks for it
// and opened by its first statement, on the read's thread. Once the read is
// done they are the window's, to tell a failure from
// (tell_look_up_failure(messages, what, own.store())).
class ReadConnections {
 public:
  explicit ReadConnections(Databases& databases) : m_databases(databases) {}

  const DbHandle& store() { return like(m_store, m_databases.store_db); }
  const DbHandle& lookup() { return like(m_lookup, m_databases.lookup_db); }
  const DbHandle& shop() { return like(m_shop, m_databases.shop_db); }

  // How many rows the read has made so far: counted by a read that can, and
  // shown on the notice while it waits.
  std::atomic<std::size_t> rows{0};

 private:
  static const DbHandle& like(DbHandle& own, DbSlot& slot) {
    if (!own) own = db_connection_like(slot.get());
    return own;
  }

  Databases& m_databases;
  DbHandle m_store, m_lookup, m_shop;
};

// The notice's text for a read that has made `rows` rows ("" before the
// first).
std::string rows_read_text(std::size_t rows);

// Runs `read` (which takes its connections from `own`) on a thread of its
// own while the window thread serves its windows, the notice up after its
// delay (or at once) with how many rows the read has made, and returns what
// it returned.
template <typename Read>
std::invoke_result_t<Read&> read_apart(Services& services, ReadConnections& own, Read&& read,
                                       PleaseWait::Show when = PleaseWait::Show::WhenSlow) {
  PleaseWait wait(services.please_wait, services.databases, when);
  std::optional<std::invoke_result_t<Read&>> result;
  wait.run_apart([&] { result.emplace(read()); }, [&own] { return rows_read_text(own.rows); });
  return std::move(*result);
}

}  // namespace kasvel
