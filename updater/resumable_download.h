#pragma once
// Downloading the release archive into a partial file that a later run can
// go on with. Runs on the calling thread (any thread: it waits in an event
// loop of its own) and checks what the server answers before a byte is
// written: a server that ignores the asked range starts the file afresh, one
// that answers another range than asked is not appended to.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace kasvel {

struct DownloadProgress {
  std::int64_t total = 0;       // the archive's length, 0 when not told
  std::int64_t count = 0;       // bytes in the file, the resumed ones included
  std::int64_t elapsed_ms = 0;  // since the request, at least 10
  std::int64_t this_run = 0;    // bytes received by this request
};

enum class DownloadStatus {
  Done,
  CannotOpenUrl,   // no answer, an error status, a range we did not ask for
  CannotOpenFile,  // the partial file cannot be opened
  ReadError,       // the transfer broke off
  WriteError,      // the disk refused the bytes
  Cancelled,
};

struct DownloadResult {
  DownloadStatus status = DownloadStatus::CannotOpenUrl;
  int http_status = 0;
};

// Fetches `url` into `file`. With `resume` and a non-empty file, asks for
// the bytes from the file's size on and appends them; otherwise empties the
// file first. A partial file is kept after a failure (the next run resumes
// it) except when the server's answer shows it cannot be resumed. `cancel`
// stops the transfer at once.
DownloadResult download_with_resume(const QString& url, const std::filesystem::path& file,
                                    bool resume,
                                    const std::function<void(const DownloadProgress&)>& progress,
                                    const std::atomic<bool>& cancel);

// A small file such as a signature, whole into memory; nothing when the
// request fails or the body is longer than `max_bytes`.
std::optional<QByteArray> fetch_small_file(const QString& url, std::int64_t max_bytes,
                                           const std::atomic<bool>& cancel);

}  // namespace kasvel
