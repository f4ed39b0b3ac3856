#pragma once
// A MariaDB server of a test's own, beside the shared throwaway one: on the
// test server's address and a port no other server there holds, so that the
// test may stop, restart or kill it, or start it with options of its own
// (another sql_mode), without touching the tests running beside it.

#include "database.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace kasvel::test {

class OwnDbServer {
 public:
  // `options` go to the server as they are, at every start ("--sql-mode=...").
  explicit OwnDbServer(std::string options = {});
  ~OwnDbServer();
  OwnDbServer(const OwnDbServer&) = delete;
  OwnDbServer& operator=(const OwnDbServer&) = delete;

  bool running() const { return m_running; }
  unsigned port() const { return m_port; }
  // Stops it and runs it again on the same data: a new run of the server,
  // whose connection ids begin again.
  bool restart();
  // Stops it, keeping its data, until restart().
  bool halt();
  // Kills it at once (kill -9), in the middle of whatever it does, and runs
  // it again; it recovers from its logs.
  bool crash();

  // A connection as the program makes one, to `database` ("" for none).
  DbHandle connect(std::string_view database = {}) const;
  // Creates the store and shop databases of these names from db/.
  bool create_databases(const std::string& store, const std::string& shop) const;

 private:
  bool run(const std::string& arguments);

  std::filesystem::path m_dir;
  unsigned m_port = 0;
  bool m_running = false;
};

}  // namespace kasvel::test
