#include "http.h"

#include <algorithm>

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

namespace {

// A plain GET of the address, with the agent and the address as referrer;
// nothing for an address that is no address.
QNetworkReply* plain_get(QNetworkAccessManager& manager, const QString& url) {
  QUrl address(url);
  if (!address.isValid() || address.scheme().isEmpty()) return nullptr;
  QNetworkRequest request(address);
  request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
  request.setRawHeader("Referer", address.toEncoded());
  request.setTransferTimeout(kTimeoutMs);
  return manager.get(request);
}

}  // namespace

QByteArray QtHttp::get(const QString& url) {
  QNetworkAccessManager manager;
  QNetworkReply* reply = plain_get(manager, url);
  if (!reply) return {};
  wait_for(reply);
  QByteArray body;
  if (reply->isFinished() && reply->error() == QNetworkReply::NoError) body = reply->readAll();
  reply->abort();
  reply->deleteLater();
  return body;
}

QByteArray QtHttp::get_at_most(const QString& url, qint64 limit) {
  QNetworkAccessManager manager;
  QNetworkReply* reply = plain_get(manager, url);
  if (!reply) return {};
  // The reply holds no more than this of what the server sent before it is
  // read here; the rest waits in the network until then.
  constexpr qint64 kChunk = 64 * 1024;
  reply->setReadBufferSize(kChunk);
  QByteArray body;
  bool too_long = false;
  const auto take = [&] {
    while (!too_long && reply->bytesAvailable() > 0) {
      body += reply->read(std::min<qint64>(kChunk, limit + 1 - body.size()));
      too_long = body.size() > limit;
    }
    if (too_long) reply->abort();
  };
  QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
    // An answer that says it is longer is not read at all.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > limit) {
      too_long = true;
      reply->abort();
    }
  });
  wait_for(reply);
  if (!too_long) take();
  const bool whole = reply->isFinished() && reply->error() == QNetworkReply::NoError && !too_long;
  // Nothing of the reply reaches the routines above once they are gone.
  reply->disconnect();
  reply->abort();
  reply->deleteLater();
  return whole ? body : QByteArray();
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
