#pragma once
// A TCP proxy that holds every byte for a fixed time in each direction, so a
// server on this machine answers as one across a network would: a statement
// and its answer cost one round trip of twice the delay. It listens on a free
// port of 127.0.0.1 and passes each connection on to the server named.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kasvel::bench {

class DelayProxy {
 public:
  DelayProxy(const std::string& server_host, int server_port, std::chrono::microseconds delay)
      : m_delay(delay) {
    m_server.sin_family = AF_INET;
    m_server.sin_port = htons(static_cast<std::uint16_t>(server_port));
    inet_pton(AF_INET, server_host.c_str(), &m_server.sin_addr);
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in here{};
    here.sin_family = AF_INET;
    here.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof here;
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&here), size) != 0 ||
        listen(m_listener, 16) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&here), &size) != 0)
      return;
    m_port = ntohs(here.sin_port);
    m_acceptor = std::thread([this] { accept_loop(); });
  }

  ~DelayProxy() {
    m_stopping = true;
    shutdown(m_listener, SHUT_RDWR);
    close(m_listener);
    if (m_acceptor.joinable()) m_acceptor.join();
    for (auto& pipe : m_pipes) pipe->stop();
    for (std::thread& t : m_threads) t.join();
    for (int fd : m_sockets) close(fd);
  }

  // The port to connect to; 0 when the proxy could not listen.
  int port() const { return m_port; }

 private:
  using Clock = std::chrono::steady_clock;

  // One direction of one connection: bytes read from `from` are written to
  // `to` once `delay` has passed since they arrived.
  struct Pipe {
    int from, to;
    std::chrono::microseconds delay;
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::pair<Clock::time_point, std::string>> chunks;
    bool ended = false;

    void read_loop() {
      char buffer[65536];
      for (;;) {
        const ssize_t n = read(from, buffer, sizeof buffer);
        std::lock_guard lock(mutex);
        if (n <= 0) {
          ended = true;
          ready.notify_all();
          return;
        }
        chunks.emplace_back(Clock::now() + delay, std::string(buffer, static_cast<std::size_t>(n)));
        ready.notify_all();
      }
    }
    void write_loop() {
      std::unique_lock lock(mutex);
      for (;;) {
        ready.wait(lock, [this] { return ended || !chunks.empty(); });
        if (chunks.empty()) {
          shutdown(to, SHUT_WR);
          return;
        }
        auto [due, bytes] = std::move(chunks.front());
        chunks.pop_front();
        lock.unlock();
        std::this_thread::sleep_until(due);
        for (std::size_t done = 0; done < bytes.size();) {
          const ssize_t n = write(to, bytes.data() + done, bytes.size() - done);
          if (n <= 0) break;
          done += static_cast<std::size_t>(n);
        }
        lock.lock();
      }
    }
    void stop() {
      shutdown(from, SHUT_RDWR);
      shutdown(to, SHUT_RDWR);
    }
  };

  void accept_loop() {
    for (;;) {
      const int client = accept(m_listener, nullptr, nullptr);
      if (client < 0) return;
      if (m_stopping) {
        close(client);
        return;
      }
      const int server = socket(AF_INET, SOCK_STREAM, 0);
      if (connect(server, reinterpret_cast<const sockaddr*>(&m_server), sizeof m_server) != 0) {
        close(client);
        close(server);
        continue;
      }
      for (int fd : {client, server}) {
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      }
      std::lock_guard lock(m_mutex);
      m_sockets.insert(m_sockets.end(), {client, server});
      for (auto [from, to] : {std::pair{client, server}, std::pair{server, client}}) {
        auto pipe = std::make_unique<Pipe>();
        pipe->from = from;
        pipe->to = to;
        pipe->delay = m_delay;
        Pipe* p = pipe.get();
        m_pipes.push_back(std::move(pipe));
        m_threads.emplace_back([p] { p->read_loop(); });
        m_threads.emplace_back([p] { p->write_loop(); });
      }
    }
  }

  std::chrono::microseconds m_delay;
  sockaddr_in m_server{};
  int m_listener = -1;
  int m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::thread m_acceptor;
  std::mutex m_mutex;
  std::vector<std::unique_ptr<Pipe>> m_pipes;
  std::vector<std::thread> m_threads;
  std::vector<int> m_sockets;
};

}  // namespace kasvel::bench
