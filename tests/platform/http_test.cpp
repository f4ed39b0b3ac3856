// The HTTP layer against a loopback server that records every request: the
// headers a request carries, the status and body of error answers,
// redirects, percent-encoded addresses, and requests that get no answer.

#include "file_http_server.h"
#include "http.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace kasvel::test {
namespace {

TEST(HttpTest, ARequestCarriesItsHeadersInOrderAndTheAnswersStatusAndBody) {
  FileHttpServer server;
  server.files["/a?x=1"].body = "answer";
  const QString url = server.url("/a?x=1");
  QtHttp http;
  const HttpReply reply = http.get_with_headers(url, browser_headers(url));
  EXPECT_EQ(reply.status, 200);
  EXPECT_TRUE(reply.ok());
  EXPECT_EQ(reply.body, "answer");
  ASSERT_EQ(server.requests.size(), 1u);
  const auto& sent = server.requests[0];
  EXPECT_TRUE(sent.head.startsWith("GET /a?x=1 HTTP/1.1\r\n")) << sent.head.toStdString();
  EXPECT_EQ(sent.header("Referer"), url.toLatin1());
  EXPECT_EQ(sent.header("Accept"), "*/*");
  EXPECT_EQ(sent.header("Accept-Language"), "zh-cn");
  EXPECT_EQ(sent.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_TRUE(sent.header("User-Agent").startsWith("Mozilla/5.0")) << sent.head.toStdString();
  EXPECT_TRUE(sent.header("Cookie").isEmpty());
}

TEST(HttpTest, ErrorAnswersKeepTheirStatusAndRedirectsAreFollowed) {
  FileHttpServer server;
  server.files["/ok"].body = "final";
  server.files["/broken"].status = "500 Internal Server Error";
  server.files["/moved"].status = "302 Found";
  server.files["/moved"].headers = "Location: /ok\r\n";
  struct Case {
    const char* path;
    int status;
    QByteArray body;
  };
  const Case kCases[] = {
      {"/ok", 200, "final"},
      {"/broken", 500, "error page"},
      {"/missing", 404, "not here"},
      {"/moved", 200, "final"},
  };
  QtHttp http;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    const HttpReply reply = http.get_with_headers(server.url(c.path), {});
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.ok(), c.status == 200);
    EXPECT_EQ(reply.body, c.body);
    EXPECT_TRUE(reply.error.isEmpty());
  }
  // The redirect's target was asked for by the layer itself.
  EXPECT_EQ(server.requests_for("/ok"), 2);
  // The plain get() still counts an error status as no answer.
  EXPECT_TRUE(http.get(server.url("/broken")).isEmpty());
  EXPECT_EQ(http.get(server.url("/ok")), "final");
}

TEST(HttpTest, PercentEncodingReachesTheServerAsWritten) {
  FileHttpServer server;
  const QString path = "/q?text=A%26B%20%231%2B%E4%B8%AD&id=1";
  server.files[path].body = "ok";
  QtHttp http;
  EXPECT_EQ(http.get_with_headers(server.url(path), {}).body, "ok");
  ASSERT_EQ(server.requests.size(), 1u);
  EXPECT_EQ(server.requests[0].path, path);
}

TEST(HttpTest, ARequestWithoutAnAnswerHasNoStatusAndSaysWhy) {
  QString closed;
  {
    FileHttpServer server;
    closed = server.url("/gone");
  }
  struct Case {
    const char* name;
    QString url;
  };
  const Case kCases[] = {
      {"nothing listens", closed},
      {"no scheme", "just some text"},
      {"empty", ""},
  };
  QtHttp http;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const HttpReply reply = http.get_with_headers(c.url, browser_headers(c.url));
    EXPECT_EQ(reply.status, 0);
    EXPECT_FALSE(reply.answered());
    EXPECT_FALSE(reply.error.isEmpty());
    EXPECT_TRUE(reply.body.isEmpty());
  }
}

// A layer written before headers existed (a test double) answers headed
// requests through its get().
// Answers every request with a body of `length` bytes (or an endless one,
// without a length, for -1), written as fast as the client takes it, and
// counts what it got to send.
class StreamingServer : public QTcpServer {
 public:
  explicit StreamingServer(qint64 length) : m_length(length) {
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          if (!socket->readAll().contains("\r\n\r\n")) return;
          QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n";
          if (m_length >= 0) head += "Content-Length: " + QByteArray::number(m_length) + "\r\n";
          socket->write(head + "Connection: close\r\n\r\n");
          send_more(socket);
        });
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { send_more(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  QString url() const { return QString("http://127.0.0.1:%1/big.png").arg(serverPort()); }
  qint64 sent = 0;

 private:
  void send_more(QTcpSocket* socket) {
    const QByteArray chunk(256 * 1024, 'x');
    while (socket->bytesToWrite() < 1024 * 1024 && (m_length < 0 || sent < m_length) &&
           socket->state() == QAbstractSocket::ConnectedState) {
      const qint64 n = m_length < 0 ? chunk.size() : std::min<qint64>(chunk.size(), m_length - sent);
      socket->write(chunk.constData(), n);
      sent += n;
    }
    if (m_length >= 0 && sent >= m_length) socket->disconnectFromHost();
  }
  qint64 m_length;
};

// The most a loopback connection's receive and send buffers may grow to
// together (the third figures of tcp_rmem and tcp_wmem), 64 MB when they
// cannot be read.
qint64 largest_socket_buffers() {
  qint64 total = 0;
  for (const char* file : {"/proc/sys/net/ipv4/tcp_rmem", "/proc/sys/net/ipv4/tcp_wmem"}) {
    std::ifstream in(file);
    qint64 least = 0, usual = 0, most = 0;
    if (!(in >> least >> usual >> most)) return 64ll << 20;
    total += most;
  }
  return total;
}

TEST(HttpTest, AnAnswerLongerThanTheLimitIsDroppedAndNotReadToItsEnd) {
  constexpr qint64 kLimit = 4 << 20;
  struct Case {
    const char* what;
    qint64 length;
    bool kept;
  };
  const Case kCases[] = {
      {"under the limit", kLimit - 1, true},
      {"exactly the limit", kLimit, true},
      {"one byte over, its length told", kLimit + 1, false},
      {"300 MB, its length told", 300ll << 20, false},
      {"no end and no length", -1, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    StreamingServer server(c.length);
    QtHttp http;
    const QByteArray body = http.get_at_most(server.url(), kLimit);
    EXPECT_EQ(body.size(), c.kept ? c.length : 0);
    // The client stopped taking a long answer soon after the limit: the
    // server got rid of no more than the limit and what the two sockets'
    // buffers hold (the kernel grows them while the client is slow, as on
    // a busy machine).
    if (!c.kept) {
      EXPECT_LT(server.sent, kLimit + largest_socket_buffers());
    }
  }
}

TEST(HttpTest, ALayerWithOnlyGetAnswersHeadedRequestsThroughIt) {
  struct OnlyGet : Http {
    QByteArray get(const QString& url) override { return url == "http://x/a" ? "body" : ""; }
  } http;
  const HttpReply found = http.get_with_headers("http://x/a", browser_headers("http://x/a"));
  EXPECT_EQ(found.status, 200);
  EXPECT_EQ(found.body, "body");
  const HttpReply none = http.get_with_headers("http://x/b", {});
  EXPECT_FALSE(none.answered());
  EXPECT_FALSE(none.error.isEmpty());
}

}  // namespace
}  // namespace kasvel::test
