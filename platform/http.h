#pragma once
// Plain HTTP requests.

#include <QByteArray>
#include <QString>

namespace kasvel {

class Http {
 public:
  virtual ~Http() = default;
  // GET of an address; the body, or an empty byte string when the
  // connection or the request failed (an error status counts as failed).
  virtual QByteArray get(const QString& url) = 0;
};

// Over QNetworkAccessManager; callable from any thread (it runs its own
// event loop while it waits), with a time-out.
class QtHttp : public Http {
 public:
  QByteArray get(const QString& url) override;
};

}  // namespace kasvel
