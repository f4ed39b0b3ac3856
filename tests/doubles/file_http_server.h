#pragma once
// A small HTTP server on 127.0.0.1 (a free port) that serves files by path
// and can misbehave as servers do: honour or ignore a Range, answer another
// range than asked, compress, cut the connection or stall after some bytes,
// or answer an error status. It records every request's path and headers.

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <vector>

namespace kasvel::test {

class FileHttpServer : public QTcpServer {
 public:
  struct File {
    QByteArray body;
    QByteArray status = "200 OK";
    bool honour_range = true;
    int range_start_shift = 0;       // added to the start a 206 answer names
    bool send_length = true;         // Content-Length
    QByteArray content_encoding{};   // sent as Content-Encoding when not empty
    int cut_after = -1;              // close after this many body bytes
    int stall_after = -1;            // send this many body bytes, then nothing
    QByteArray headers{};            // more header lines ("Location: /x\r\n"), any status
  };
  struct Request {
    QString path;
    QByteArray range;  // the Range header, "" when none
    QByteArray accept_encoding;
    QByteArray head;  // the request line and every header as received

    QByteArray header(const QByteArray& name) const { return FileHttpServer::header(head, name); }
  };

  FileHttpServer() {
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }

  QString url(const QString& path) const {
    return QString("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
  }

  QMap<QString, File> files;
  std::vector<Request> requests;

  int requests_for(const QString& path) const {
    int n = 0;
    for (const Request& r : requests) n += r.path == path;
    return n;
  }

  static QByteArray header(const QByteArray& head, const QByteArray& name) {
    for (const QByteArray& line : head.split('\n')) {
      const int colon = line.indexOf(':');
      if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
        return line.mid(colon + 1).trimmed();
    }
    return {};
  }

 private:
  void serve(QTcpSocket* socket) {
    QByteArray& pending = m_pending[socket];
    pending += socket->readAll();
    const int end = pending.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QByteArray head = pending.left(end);
    m_pending.remove(socket);
    const QList<QByteArray> first = head.left(head.indexOf("\r\n")).split(' ');
    Request request;
    request.path = first.size() > 1 ? QString::fromLatin1(first[1]) : QString();
    request.range = header(head, "Range");
    request.accept_encoding = header(head, "Accept-Encoding");
    request.head = head;
    requests.push_back(request);

    if (!files.contains(request.path)) {
      reply(socket, "404 Not Found", {}, "not here", -1, -1, true);
      return;
    }
    const File& file = files[request.path];
    if (!file.status.startsWith("200")) {
      reply(socket, file.status, file.headers, "error page", -1, -1, true);
      return;
    }
    QByteArray extra = file.headers;
    if (!file.content_encoding.isEmpty())
      extra += "Content-Encoding: " + file.content_encoding + "\r\n";
    qint64 from = 0;
    QByteArray status = "200 OK";
    if (file.honour_range && request.range.startsWith("bytes=")) {
      from = request.range.mid(6, request.range.indexOf('-') - 6).toLongLong();
      if (from >= file.body.size()) {
        reply(socket, "416 Range Not Satisfiable",
              "Content-Range: bytes */" + QByteArray::number(file.body.size()) + "\r\n", {}, -1,
              -1, true);
        return;
      }
      status = "206 Partial Content";
      extra += "Content-Range: bytes " + QByteArray::number(from + file.range_start_shift) + "-" +
               QByteArray::number(file.body.size() - 1) + "/" +
               QByteArray::number(file.body.size()) + "\r\n";
    }
    reply(socket, status, extra, file.body.mid(from), file.cut_after, file.stall_after,
          file.send_length);
  }

  void reply(QTcpSocket* socket, const QByteArray& status, const QByteArray& extra,
             const QByteArray& body, int cut_after, int stall_after, bool send_length) {
    QByteArray out = "HTTP/1.1 " + status + "\r\nConnection: close\r\n" + extra;
    if (send_length) out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "\r\n";
    if (stall_after >= 0) {
      socket->write(out + body.left(stall_after));
      return;  // the connection stays open with nothing more to come
    }
    socket->write(out + (cut_after >= 0 ? body.left(cut_after) : body));
    socket->disconnectFromHost();
  }

  QMap<QTcpSocket*, QByteArray> m_pending;
};

}  // namespace kasvel::test
