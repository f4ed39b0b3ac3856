#include "http.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>


namespace kasvel {
namespace {

constexpr int kTimeoutMs = 15000;
// A fixed browser-like agent: some hosts refuse requests without one.
constexpr const char* kUserAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko)";

}  // namespace

QByteArray QtHttp::get(const QString& url) {
  QUrl address(url);
  if (!address.isValid() || address.scheme().isEmpty()) return {};
  QNetworkAccessManager manager;
  QNetworkRequest request(address);
  request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
  request.setRawHeader("Referer", address.toEncoded());
  request.setTransferTimeout(kTimeoutMs);
  QNetworkReply* reply = manager.get(request);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(kTimeoutMs + 1000, &loop, &QEventLoop::quit);
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  QByteArray body;
  if (reply->isFinished() && reply->error() == QNetworkReply::NoError) body = reply->readAll();
  reply->abort();
  reply->deleteLater();
  return body;
}

}  // namespace kasvel
