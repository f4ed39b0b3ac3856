#pragma once
// Plain HTTP requests.

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace kasvel {

// Request headers, each a name and its value, sent in this order.
using HttpHeaders = std::vector<std::pair<QByteArray, QByteArray>>;

// The answer to a request: the status of the final answer (after
// redirects) and its body. A request that got no answer at all (no
// connection, a time-out, a bad address) has status 0 and says why in
// `error`.
struct HttpReply {
  int status = 0;
  QByteArray body;
  QString error;

  bool answered() const { return status != 0; }
  bool ok() const { return status >= 200 && status < 300; }
};

// The headers a browser sends with a request for `url`: the address itself
// as "Referer", "Accept: */*", "Accept-Language: zh-cn", a form content type
// and a browser's user-agent. Web services written for browsers (parcel
// tracking) answer only requests that look like a browser's.
HttpHeaders browser_headers(const QString& url);

class Http {
 public:
  virtual ~Http() = default;
  // GET of an address; the body, or an empty byte string when the
  // connection or the request failed (an error status counts as failed).
  virtual QByteArray get(const QString& url) = 0;

  // GET of an address whose answer must not be longer than `limit` bytes:
  // the body, or an empty byte string when the request failed or the answer
  // is longer (however long the server goes on sending, no more than about
  // `limit` bytes of it are held). A layer that knows only get() answers
  // through it.
  virtual QByteArray get_at_most(const QString& url, qint64 limit) {
    QByteArray body = get(url);
    if (body.size() > limit) body.clear();
    return body;
  }

  // GET of an address with these request headers, redirects followed; the
  // status and body of the final answer, error statuses included. A layer
  // that knows only get() answers through it: status 200 with the body, or
  // no answer when the body is empty.
  virtual HttpReply get_with_headers(const QString& url, const HttpHeaders& headers) {
    static_cast<void>(headers);
    HttpReply reply;
    reply.body = get(url);
    if (reply.body.isEmpty())
      reply.error = QStringLiteral("no answer");
    else
      reply.status = 200;
    return reply;
  }
};

// Over QNetworkAccessManager; callable from any thread (it runs its own
// event loop while it waits), with a time-out.
class QtHttp : public Http {
 public:
  QByteArray get(const QString& url) override;
  QByteArray get_at_most(const QString& url, qint64 limit) override;
  HttpReply get_with_headers(const QString& url, const HttpHeaders& headers) override;
};

}  // namespace kasvel
