/*
 * Passes TCP connections taken on a listening port on to a server, from one background thread that
 * polls every socket, so a test can stop and resume the passing, change the target, or count the
 * connections taken. The constructor binds and listens (port 0 lets the system choose), opens a
 * self-pipe and starts run(). stop_forwarding, resume_forwarding and the destructor set their flag
 * and then write to the pipe, so a poll blocked in run() wakes and sees it. forward_to changes the
 * target under a mutex, and every server connection opened after it uses the new target. The free
 * functions below build on the forwarder to cut a database connection off at chosen moments.
 */
#include "tcp_forwarder.h"

#include "test_database.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

namespace kasvel::test {

// A connection taken from the program and, once passed on, its connection
// to the server. Each side's bytes not yet written to the other wait in
// its buffer.
struct TcpForwarder::Pair {
  int client = -1;
  int server = -1;
  std::string to_server, to_client;
  bool client_done = false, server_done = false;  // read its end
  bool client_shut = false, server_shut = false;  // told the end, once all was written

  // A pair owns both descriptors, so erasing it from run's list closes the connection on both
  // sides.
  ~Pair() {
    if (client >= 0) ::close(client);
    if (server >= 0) ::close(server);
  }
};

TcpForwarder::TcpForwarder(const std::string& server_host, unsigned server_port, unsigned port,
                           const std::string& listen_host)
    : m_host(listen_host.empty() ? test_db_address() : listen_host),
      m_server_host(server_host),
      m_server_port(server_port) {
  // A failed socket is caught by the check below; on any failure no thread is started and m_port
  // is never assigned here.
  m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
  // SO_REUSEADDR lets a fixed port be bound again while earlier connections on it still linger in
  // TIME_WAIT.
  const int reuse = 1;
  ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in here{};
  here.sin_family = AF_INET;
  here.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, m_host.c_str(), &here.sin_addr);
  socklen_t size = sizeof here;
  if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&here), size) != 0 ||
      ::listen(m_listener, 64) != 0 ||
      ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&here), &size) != 0 ||
      ::pipe(m_wake) != 0)
    return;
  m_port = ntohs(here.sin_port);
  // The thread is started last, once the listener and the pipe it polls are both ready.
  m_thread = std::thread([this] { run(); });
}

TcpForwarder::~TcpForwarder() {
  // The flag is set before the wake so that run() sees it when poll returns; the descriptors are
  // closed only after the join, so the thread never polls closed ones.
  m_ending = true;
  wake();
  if (m_thread.joinable()) m_thread.join();
  for (int fd : {m_listener, m_wake[0], m_wake[1]})
    if (fd >= 0) ::close(fd);
}

void TcpForwarder::stop_forwarding() {
  m_forwarding = false;
  wake();
}

void TcpForwarder::resume_forwarding() {
  m_forwarding = true;
  wake();
}

void TcpForwarder::wake() {
  // One byte on the pipe makes poll return. run() drains up to 64 bytes per round, so several
  // wakes may be taken together.
  if (m_wake[1] >= 0) (void)!::write(m_wake[1], "x", 1);
}

void TcpForwarder::forward_to(const std::string& server_host, unsigned server_port) {
  std::lock_guard lock(m_server_mutex);
  m_server_host = server_host;
  m_server_port = server_port;
}

bool TcpForwarder::connect_to_server(Pair& pair) const {
  sockaddr_in server{};
  server.sin_family = AF_INET;
  {
    // The target is read under the mutex because forward_to may change it from the test's thread.
    std::lock_guard lock(m_server_mutex);
    server.sin_port = htons(static_cast<std::uint16_t>(m_server_port));
    ::inet_pton(AF_INET, m_server_host.c_str(), &server.sin_addr);
  }
  pair.server = ::socket(AF_INET, SOCK_STREAM, 0);
  if (pair.server < 0 ||
      ::connect(pair.server, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0)
    return false;
  // TCP_NODELAY sends the protocol's small packets at once instead of holding them back to be
  // batched.
  const int one = 1;
  ::setsockopt(pair.server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return true;
}

void TcpForwarder::run() {
  std::vector<std::unique_ptr<Pair>> pairs;
  // Moves what `from` has to read into `into`; false once it has ended.
  const auto read_into = [](int from, std::string& into) {
    char buffer[65536];
    const ssize_t n = ::recv(from, buffer, sizeof buffer, MSG_DONTWAIT);
    // EAGAIN or EINTR means there is nothing to read now, not an end; only 0 or another error ends
    // the side.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return false;
    if (n > 0) into.append(buffer, static_cast<std::size_t>(n));
    return true;
  };
  const auto write_from = [](int to, std::string& from) {
    while (!from.empty()) {
      // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE in
      // the test process.
      const ssize_t n = ::send(to, from.data(), from.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      // A side that is gone takes nothing more.
      if (n <= 0) {
        from.clear();
        return;
      }
      from.erase(0, static_cast<std::size_t>(n));
    }
  };
  while (!m_ending) {
    // The flag is read once, so this round's writes and its poll set agree even if a test flips it
    // meanwhile.
    const bool forwarding = m_forwarding;
    if (forwarding) {
      // Connections held while stopped reach the server now, and what was
      // held on the way goes on.
      for (auto& pair : pairs) {
        // If connecting fails, both sides are marked done and queued bytes are dropped, so the
        // pair is erased below and its client is closed.
        if (pair->server < 0 && !connect_to_server(*pair)) {
          pair->client_done = pair->server_done = true;
          pair->to_server.clear();
        }
        if (pair->server >= 0) {
          write_from(pair->server, pair->to_server);
          write_from(pair->client, pair->to_client);
          // An end read on one side reaches the other after its bytes.
          if (pair->client_done && pair->to_server.empty() && !pair->server_shut) {
            ::shutdown(pair->server, SHUT_WR);
            pair->server_shut = true;
          }
          if (pair->server_done && pair->to_client.empty() && !pair->client_shut) {
            ::shutdown(pair->client, SHUT_WR);
            pair->client_shut = true;
          }
        }
      }
    }
    // Once both ends have been read and both buffers are empty, a pair is erased, and its
    // destructor closes both sockets.
    std::erase_if(pairs, [](const auto& p) {
      return p->client_done && p->server_done && p->to_server.empty() && p->to_client.empty();
    });
    // Entries 0 and 1 are the wake pipe and the listener, and pair i takes entries 2+2i (client)
    // and 3+2i (server). A side already done gets fd -1, which poll skips. While stopped, no pair
    // is watched, so their bytes wait in the kernel.
    std::vector<pollfd> watched{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
    if (forwarding) {
      for (auto& pair : pairs) {
        watched.push_back({pair->client_done ? -1 : pair->client, POLLIN, 0});
        watched.push_back({pair->server_done ? -1 : pair->server, POLLIN, 0});
      }
    }
    // The wait has no timeout: only a connection, incoming data or a wake ends it, and an error
    // such as EINTR just starts the round again.
    if (::poll(watched.data(), watched.size(), -1) < 0) continue;
    if (watched[0].revents) {
      char drained[64];
      (void)!::read(m_wake[0], drained, sizeof drained);
    }
    // The pairs watched in this round: one taken now is watched from the next.
    const std::size_t watched_pairs = forwarding ? pairs.size() : 0;
    if (watched[1].revents & POLLIN) {
      auto pair = std::make_unique<Pair>();
      pair->client = ::accept(m_listener, nullptr, nullptr);
      if (pair->client >= 0) {
        // m_taken counts every accepted connection, whether it is held or passed on.
        ++m_taken;
        const int one = 1;
        ::setsockopt(pair->client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Stopped, the connection is taken and held: the far side does not
        // answer it.
        if (m_forwarding && !connect_to_server(*pair))
          pair->client_done = pair->server_done = true;
        pairs.push_back(std::move(pair));
      }
    }
    for (std::size_t i = 0; i < watched_pairs; ++i) {
      Pair& pair = *pairs[i];
      const pollfd& client = watched[2 + 2 * i];
      const pollfd& server = watched[3 + 2 * i];
      // revents may also be POLLHUP or POLLERR; recv then returns 0 or an error and the side is
      // marked done.
      if (client.revents && !read_into(pair.client, pair.to_server)) pair.client_done = true;
      if (server.revents && !read_into(pair.server, pair.to_client)) pair.server_done = true;
    }
  }
}

void stop_before_next_commit(TcpForwarder& link, DbConnection& db,
                             std::vector<std::string>& trips) {
  // The hook reads `trips` as the trip log, so the log is set first; `link` and `trips` must
  // outlive the connection's use of the hook.
  db.set_trip_log(&trips);
  // The flag is shared by every copy of the hook, so the link is stopped only once, at the first
  // trip that ends in a commit.
  auto stopped = std::make_shared<std::atomic<bool>>(false);
  db.set_statement_hook([&link, &trips, stopped] {
    // The log has the trip about to go, its statements joined.
    if (!trips.empty() && trips.back().ends_with("commit") && !stopped->exchange(true))
      link.stop_forwarding();
  });
}

bool wait_until_not_listed(const DbHandle& db, unsigned long id) {
  const std::string listed =
      "select count(*) from information_schema.processlist where id=" + std::to_string(id);
  // 200 looks 50 ms apart allow about ten seconds; a failed query counts as not yet gone and the
  // loop keeps looking.
  for (int look = 0; look < 200; ++look) {
    std::string count;
    if (db_read_field(db_query(db, listed), 0, count) && count == "0") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

DbHandle connection_whose_server_is_gone(const std::string& database) {
  DbHandle db;
  {
    TcpForwarder link(test_db_address(), 3306);
    db = db_connect(link.host(), "root", "", database, link.port());
  }
  return db;
}

}  // namespace kasvel::test
