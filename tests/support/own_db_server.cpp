/*
 * Runs a private database server through the shell script db_server.sh, with a data folder under
 * the system's temporary directory and a port found free on the test server's address. The
 * constructor picks both and starts the server, and the destructor stops it. restart and crash
 * pass the same folder, address and port again and record the script's success in m_running, while
 * halt clears m_running whatever the script returns. connect and create_databases reach the server
 * as root on that port.
 */
#include "own_db_server.h"

#include "test_database.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace kasvel::test {
namespace {

// A port on `address` that nothing listens on now: the system's choice of
// a free one, let go at once for the server to take.
unsigned free_port(const std::string& address) {
  // Binding to port 0 makes the system assign a free port, which getsockname then reports; any
  // failure leaves 0, which the constructor treats as having no server.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return 0;
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = 0;
  ::inet_pton(AF_INET, address.c_str(), &at.sin_addr);
  unsigned port = 0;
  socklen_t size = sizeof at;
  if (::bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&at), &size) == 0)
    port = ntohs(at.sin_port);
  ::close(s);
  return port;
}

}  // namespace

OwnDbServer::OwnDbServer(std::string options) {
  // The process id keeps the folders of concurrent test processes apart, and the counter keeps
  // apart those of several servers in one process.
  static std::atomic<int> counter{0};
  m_dir = std::filesystem::temp_directory_path() /
          ("kasvel_own_db_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  m_port = free_port(test_db_address());
  // With no free port the script is never run, and the server counts as not running.
  m_running = m_port != 0 && run("start " + m_dir.string() + " " + test_db_address() + " " +
                                 std::to_string(m_port) + " " + options);
}

OwnDbServer::~OwnDbServer() { run("stop " + m_dir.string()); }

bool OwnDbServer::restart() {
  m_running = run("restart " + m_dir.string() + " " + test_db_address() + " " +
                  std::to_string(m_port));
  return m_running;
}

bool OwnDbServer::crash() {
  m_running = run("crash " + m_dir.string() + " " + test_db_address() + " " +
                  std::to_string(m_port));
  return m_running;
}

bool OwnDbServer::halt() {
  m_running = false;
  return run("halt " + m_dir.string());
}

DbHandle OwnDbServer::connect(std::string_view database) const {
  return db_connect(test_db_address(), "root", "", database, m_port);
}

bool OwnDbServer::create_databases(const std::string& store, const std::string& shop) const {
  const DbHandle admin = connect();
  if (!admin) return false;
  // The store database is made and its schema loaded before the shop one; the first failing step
  // returns false and leaves what was already created in place.
  for (const auto& [name, file] : {std::pair{store, "db/store.sql"}, std::pair{shop, "db/shop.sql"}}) {
    if (!db_execute(admin, "create database " + name + " character set gbk") ||
        !db_execute(admin, "use " + name) || !load_schema_file(admin, file))
      return false;
  }
  return true;
}

bool OwnDbServer::run(const std::string& arguments) {
  const std::string command = std::string("sh ") + KASVEL_SOURCE_DIR +
                              "/tests/support/db_server.sh " + arguments + " >/dev/null";
  return std::system(command.c_str()) == 0;
}

}  // namespace kasvel::test
