/*
 * Serves one fixed reply on a free port of 127.0.0.1. Each connection's bytes gather until the
 * blank line that ends the headers. The set status and body then go back with a Content-Length,
 * and the connection is closed. Tests set body and status first and read the request count
 * afterwards.
 */
#pragma once
// A tiny HTTP server on 127.0.0.1 that answers every request with one body.

#include <QByteArray>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace kasvel::test {

class LoopbackHttpServer : public QTcpServer {
 public:
  LoopbackHttpServer() {
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          m_request += socket->readAll();
          // A request split over several reads is answered only once, when its last piece brings
          // the header terminator.
          if (!m_request.contains("\r\n\r\n")) return;
          ++requests;
          socket->write("HTTP/1.0 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\n"
                        "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
          socket->disconnectFromHost();
          m_request.clear();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  QString url(const QString& path = "/page.html") const {
    return QString("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
  }

  QByteArray body;
  QByteArray status = "200 OK";
  int requests = 0;

 private:
  QByteArray m_request;
};

}  // namespace kasvel::test
