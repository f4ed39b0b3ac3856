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

// Sends the request and waits for its answer, at most the time-out; the
// reply is finished, or aborted when the time ran out.
void wait_for(QNetworkReply* reply) {
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(kTimeoutMs + 1000, &loop, &QEventLoop::quit);
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

HttpHeaders browser_headers(const QString& url) {
  return {{"Referer", QUrl(url).toEncoded()},
          {"Accept", "*/*"},
          {"Accept-Language", "zh-cn"},
          {"Content-Type", "application/x-www-form-urlencoded"},
          {"User-Agent", kUserAgent}};
}

QByteArray QtHttp::get(const QString& url) {
  QUrl address(url);
  if (!address.isValid() || address.scheme().isEmpty()) return {};
  QNetworkAccessManager manager;
  QNetworkRequest request(address);
  request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
  request.setRawHeader("Referer", address.toEncoded());
  request.setTransferTimeout(kTimeoutMs);
  QNetworkReply* reply = manager.get(request);
  wait_for(reply);
  QByteArray body;
  if (reply->isFinished() && reply->error() == QNetworkReply::NoError) body = reply->readAll();
  reply->abort();
  reply->deleteLater();
  return body;
}

HttpReply QtHttp::get_with_headers(const QString& url, const HttpHeaders& headers) {
  HttpReply answer;
  // Tolerant parsing keeps the percent-encoding the caller wrote.
  const QUrl address(url, QUrl::TolerantMode);
  if (!address.isValid() || address.scheme().isEmpty()) {
    answer.error = QStringLiteral("bad address");
    return answer;
  }
  QNetworkAccessManager manager;
  QNetworkRequest request(address);
  for (const auto& [name, value] : headers) request.setRawHeader(name, value);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(kTimeoutMs);
  QNetworkReply* reply = manager.get(request);
  wait_for(reply);
  if (!reply->isFinished()) {
    answer.error = QStringLiteral("time-out");
  } else {
    // An error status still brings its status and body; only a request
    // that got no answer at all has no status.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    if (answer.status == 0) answer.error = reply->errorString();
  }
  reply->abort();
  reply->deleteLater();
  return answer;
}

}  // namespace kasvel
