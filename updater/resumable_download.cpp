#include "resumable_download.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace kasvel {
namespace {

// A stalled transfer counts as broken after this long without a byte.
constexpr int kStallMs = 30000;
constexpr int kCancelLookMs = 50;
constexpr const char* kUserAgent =
    "Mozilla/4.0(compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)";

enum class Step { Go, Stop };

// What one request ended in, before the caller's reading of it.
enum class Ending { Finished, Refused, SinkFailed, Broken, Cancelled };

QNetworkRequest make_request(const QUrl& url, std::int64_t from) {
  QNetworkRequest request(url);
  request.setRawHeader("Accept", "*/*");
  request.setRawHeader("Accept-Language", "zh-cn");
  // The bytes on the wire must be the archive's bytes: a compressed answer
  // could not be resumed at a byte offset of the file.
  request.setRawHeader("Accept-Encoding", "identity");
  request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
  request.setRawHeader("Pragma", "no-cache");
  request.setRawHeader("Cache-Control", "no-cache");
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                       QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  request.setTransferTimeout(kStallMs);
  if (from > 0) request.setRawHeader("Range", "bytes=" + QByteArray::number(from) + "-");
  return request;
}

// Runs one GET. `headers` sees the answer before any body byte and may
// refuse it; `bytes` takes the body piece by piece and may fail.
Ending run_request(const QNetworkRequest& request,
                   const std::function<Step(QNetworkReply&)>& headers,
                   const std::function<bool(const QByteArray&)>& bytes,
                   const std::atomic<bool>& cancel) {
  if (cancel) return Ending::Cancelled;
  QNetworkAccessManager manager;
  QNetworkReply* reply = manager.get(request);
  QEventLoop loop;
  Ending ending = Ending::Finished;
  bool started = false;
  bool stopped = false;
  auto stop = [&](Ending why) {
    if (stopped) return;
    stopped = true;
    ending = why;
    reply->abort();
    loop.quit();
  };
  auto begin = [&]() -> bool {
    if (started) return true;
    started = true;
    if (headers(*reply) == Step::Stop) {
      stop(Ending::Refused);
      return false;
    }
    return true;
  };
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
    if (stopped || !begin()) return;
    if (!bytes(reply->readAll())) stop(Ending::SinkFailed);
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
    if (stopped) return;
    stopped = true;
    if (reply->error() != QNetworkReply::NoError) {
      // No answer or an error status is refused by the headers; a transfer
      // that had been accepted broke off.
      ending = Ending::Broken;
      if (!started) {
        started = true;
        if (headers(*reply) == Step::Stop) ending = Ending::Refused;
      }
    } else if (!started) {
      started = true;
      if (headers(*reply) == Step::Stop) ending = Ending::Refused;
      else if (!bytes(reply->readAll())) ending = Ending::SinkFailed;
    } else if (!bytes(reply->readAll())) {
      ending = Ending::SinkFailed;
    }
    loop.quit();
  });
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, &loop, [&] {
    if (cancel) stop(Ending::Cancelled);
  });
  look.start(kCancelLookMs);
  if (!reply->isFinished()) loop.exec();
  look.stop();
  reply->deleteLater();
  if (cancel && ending != Ending::Finished) ending = Ending::Cancelled;
  return ending;
}

int status_of(QNetworkReply& reply) {
  return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// The first byte of a "Content-Range: bytes a-b/c" answer, or -1.
std::int64_t range_start(QNetworkReply& reply) {
  static const QRegularExpression pattern(R"(^\s*bytes\s+(\d+)-(\d+)/(\d+|\*)\s*$)");
  const auto match = pattern.match(QString::fromLatin1(reply.rawHeader("Content-Range")));
  if (!match.hasMatch()) return -1;
  bool ok = false;
  const std::int64_t start = match.captured(1).toLongLong(&ok);
  return ok ? start : -1;
}

bool encoded(QNetworkReply& reply) {
  const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
  return !encoding.isEmpty() && encoding != "identity";
}

}  // namespace

DownloadResult download_with_resume(const QString& url, const std::filesystem::path& file,
                                    bool resume,
                                    const std::function<void(const DownloadProgress&)>& progress,
                                    const std::atomic<bool>& cancel) {
  DownloadResult result;
  const QUrl address(url.trimmed());
  if (!address.isValid() || address.scheme().isEmpty() || address.host().isEmpty()) return result;

  QFile out(QString::fromStdString(file.string()));
  if (!out.open(resume ? QIODevice::ReadWrite : QIODevice::WriteOnly | QIODevice::Truncate)) {
    result.status = DownloadStatus::CannotOpenFile;
    return result;
  }
  std::int64_t offset = resume ? out.size() : 0;
  if (!out.seek(offset)) {
    result.status = DownloadStatus::CannotOpenFile;
    return result;
  }

  // A server that cannot serve the asked range (the partial file is longer
  // than the archive now there) gets one fresh request.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::int64_t count = offset;
    std::int64_t total = 0;
    bool range_unsatisfiable = false;
    QElapsedTimer clock;
    clock.start();
    auto headers = [&](QNetworkReply& reply) -> Step {
      result.http_status = status_of(reply);
      const int status = result.http_status;
      if (status == 416 && offset > 0) {
        range_unsatisfiable = true;
        return Step::Stop;
      }
      if ((status != 200 && status != 206) || encoded(reply)) return Step::Stop;
      if (status == 206 && range_start(reply) != offset) {
        // Bytes from somewhere else of the file would corrupt it for good.
        range_unsatisfiable = true;
        return Step::Stop;
      }
      if (status == 200 && offset > 0) {
        // The server ignored the range and sends the whole file.
        if (!out.resize(0) || !out.seek(0)) return Step::Stop;
        offset = 0;
        count = 0;
      }
      total = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong();
      // The size shown is the whole archive's, also when the answer holds
      // only its rest.
      if (status == 206 && total > 0) total += offset;
      return Step::Go;
    };
    bool write_failed = false;
    auto bytes = [&](const QByteArray& piece) -> bool {
      if (piece.isEmpty()) return true;
      if (out.write(piece) != piece.size()) {
        write_failed = true;
        return false;
      }
      count += piece.size();
      if (progress) progress({total, count, std::max<std::int64_t>(clock.elapsed(), 10),
                              count - offset});
      return true;
    };
    const Ending ending = run_request(make_request(address, offset), headers, bytes, cancel);
    switch (ending) {
      case Ending::Finished:
        if (total > 0 && count < total) {
          // The network layer may report a connection that closed early as
          // a finished answer: fewer bytes than announced is a broken one.
          out.flush();
          result.status = DownloadStatus::ReadError;
          return result;
        }
        result.status = out.flush() ? DownloadStatus::Done : DownloadStatus::WriteError;
        return result;
      case Ending::Cancelled:
        out.flush();
        result.status = DownloadStatus::Cancelled;
        return result;
      case Ending::SinkFailed:
        result.status = write_failed ? DownloadStatus::WriteError : DownloadStatus::ReadError;
        return result;
      case Ending::Broken:
        out.flush();
        result.status = DownloadStatus::ReadError;
        return result;
      case Ending::Refused:
        if (range_unsatisfiable) {
          // The partial file cannot be continued: start it afresh.
          out.resize(0);
          out.seek(0);
          if (result.http_status == 416 && attempt == 0) {
            offset = 0;
            continue;
          }
        }
        result.status = DownloadStatus::CannotOpenUrl;
        return result;
    }
  }
  result.status = DownloadStatus::CannotOpenUrl;
  return result;
}

std::optional<QByteArray> fetch_small_file(const QString& url, std::int64_t max_bytes,
                                           const std::atomic<bool>& cancel) {
  const QUrl address(url.trimmed());
  if (!address.isValid() || address.scheme().isEmpty() || address.host().isEmpty())
    return std::nullopt;
  QByteArray body;
  auto headers = [&](QNetworkReply& reply) {
    return status_of(reply) == 200 && !encoded(reply) ? Step::Go : Step::Stop;
  };
  auto bytes = [&](const QByteArray& piece) {
    body += piece;
    return body.size() <= max_bytes;
  };
  if (run_request(make_request(address, 0), headers, bytes, cancel) != Ending::Finished)
    return std::nullopt;
  return body;
}

}  // namespace kasvel
