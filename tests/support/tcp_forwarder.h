#pragma once
// A TCP forwarder between the program and a test's server, standing in for
// the network between a till and a server on another machine. It listens on
// a free port of the test address and passes each connection on to the
// server named. Stopped, it is a link that died without a word, as an
// unplugged cable or a switched-off switch: the bytes on their way are held,
// neither side is closed or told anything, and a new connection is taken
// but never reaches the server (its far side does not answer). Resumed, the
// bytes held go on, as a network that comes back delivers what it kept, and
// the connections taken meanwhile are passed on.

#include "database.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kasvel::test {

class TcpForwarder {
 public:
  // `port`: the port to listen on, 0 for a free one. `listen_host`: the
  // address to listen on, the test address when empty (another loopback
  // address takes a port the test server holds on its own, 3306: a server
  // named in the run directory's files by its address alone).
  TcpForwarder(const std::string& server_host, unsigned server_port, unsigned port = 0,
               const std::string& listen_host = {});
  ~TcpForwarder();
  TcpForwarder(const TcpForwarder&) = delete;
  TcpForwarder& operator=(const TcpForwarder&) = delete;

  const std::string& host() const { return m_host; }
  // The port to connect to; 0 when the forwarder could not listen.
  unsigned port() const { return m_port; }

  void stop_forwarding();
  void resume_forwarding();
  // Passes the connections taken from now on to another server (another
  // machine behind the same address); those passed on already stay.
  void forward_to(const std::string& server_host, unsigned server_port);
  // Connections taken so far, passed on or held.
  int connections_taken() const { return m_taken; }

 private:
  struct Pair;
  void run();
  void wake();
  bool connect_to_server(Pair& pair) const;

  std::string m_host;
  mutable std::mutex m_server_mutex;  // guards the server's address
  std::string m_server_host;
  unsigned m_server_port;
  int m_listener = -1;
  unsigned m_port = 0;
  int m_wake[2] = {-1, -1};
  std::atomic<bool> m_forwarding{true};
  std::atomic<bool> m_ending{false};
  std::atomic<int> m_taken{0};
  std::thread m_thread;
};

// A connection to `database` of the test server as the program holds one,
// whose server then went away for good (its link closed, its address no
// longer taking connections): every statement on it fails, unsent, as not
// connected.
DbHandle connection_whose_server_is_gone(const std::string& database = {});

// Has `link` stop just before the next trip on `db` that carries COMMIT, as
// a link that dies with a transaction's last trip on its way: the trips
// before it ran on the server, whose connection keeps what they locked, and
// that trip waits in the forwarder until it resumes. Set through the
// connection's trip log, which `trips` receives and must outlive, and its
// statement hook: not under a please-wait notice, which holds the hook
// while it is up.
void stop_before_next_commit(TcpForwarder& link, DbConnection& db,
                             std::vector<std::string>& trips);

// Waits, up to ten seconds, until the server `db` is on lists no
// connection `id` (a connection the network carried on ends once its
// client's end reaches the server); false when it still does.
bool wait_until_not_listed(const DbHandle& db, unsigned long id);

// How long `work` took, in milliseconds.
template <typename Work>
long long milliseconds_of(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace kasvel::test
