#pragma once
// A pole display stand-in for tests.

#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace kasvel::test {

namespace fs = std::filesystem;

// A pole display stand-in: a pair of connected terminals made by socat. The
// program writes to end "A" (the display's device); the test reads end "B".
class DisplayLine {
 public:
  explicit DisplayLine(const std::filesystem::path& dir) : m_a(dir / "A"), m_b(dir / "B") {
    m_socat.setReadChannel(QProcess::StandardError);
    m_socat.start("socat", {"-d", "-d", QString::fromStdString("pty,raw,echo=0,link=" + m_a.string()),
                            QString::fromStdString("pty,raw,echo=0,link=" + m_b.string())});
    // socat reports on standard error once both terminals exist.
    QByteArray report;
    QElapsedTimer guard;
    guard.start();
    while (!report.contains("starting data transfer loop") && guard.elapsed() < 20000) {
      if (!m_socat.waitForReadyRead(1000) && m_socat.state() == QProcess::NotRunning) break;
      report += m_socat.readAllStandardError();
    }
    m_ready = report.contains("starting data transfer loop");
    if (m_ready) m_fd = ::open(m_b.c_str(), O_RDONLY | O_NOCTTY);
  }
  ~DisplayLine() {
    if (m_fd >= 0) ::close(m_fd);
    m_socat.kill();
    m_socat.waitForFinished(5000);
  }

  bool ready() const { return m_ready && m_fd >= 0; }
  std::string device() const { return m_a.string(); }

  // Blocks until `count` bytes have arrived (the guard only keeps a broken
  // run from hanging forever).
  std::string read(std::size_t count) {
    std::string bytes;
    while (bytes.size() < count) {
      pollfd p{m_fd, POLLIN, 0};
      if (::poll(&p, 1, 20000) <= 0) break;
      char buf[64];
      const ssize_t n = ::read(m_fd, buf, std::min(sizeof buf, count - bytes.size()));
      if (n <= 0) break;
      bytes.append(buf, static_cast<std::size_t>(n));
    }
    return bytes;
  }

  // Everything that arrives until the line has been quiet for `quiet_ms`:
  // for counting what a step sent.
  std::string read_until_quiet(int quiet_ms = 300) {
    std::string bytes;
    for (;;) {
      pollfd p{m_fd, POLLIN, 0};
      if (::poll(&p, 1, quiet_ms) <= 0) break;
      char buf[256];
      const ssize_t n = ::read(m_fd, buf, sizeof buf);
      if (n <= 0) break;
      bytes.append(buf, static_cast<std::size_t>(n));
    }
    return bytes;
  }

 private:
  std::filesystem::path m_a;
  std::filesystem::path m_b;
  QProcess m_socat;
  bool m_ready = false;
  int m_fd = -1;
};

}  // namespace kasvel::test
