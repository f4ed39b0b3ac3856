// Downloading with resume against a loopback server that honours or
// ignores ranges, answers errors, cuts the connection or compresses.

#include "file_http_server.h"
#include "resumable_download.h"
#include "zip_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace kasvel {
namespace {

namespace fs = std::filesystem;
using test::FileHttpServer;
using test::read_bytes;
using test::write_bytes;

// Byte i is 'a' + (7i mod 26): 0 gives 'a', 1 gives 'h', 2 gives 'o'. Neighbouring bytes differ,
// so a resume at the wrong offset or a shifted answer shows up when the file is compared with
// body.
std::string archive_bytes() {
  std::string out;
  for (int i = 0; i < 300000; ++i) out += static_cast<char>('a' + (i * 7) % 26);
  return out;
}

// Each test gets its own loopback server and a per-process temp file that is removed before and
// after. download() fetches /kasvel.zip into that file and records every progress callback.
class ResumableDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = fs::temp_directory_path() / ("kasvel_dl_" + std::to_string(::getpid()) + ".tmp");
    fs::remove(file);
  }
  void TearDown() override { fs::remove(file); }

  DownloadResult download(bool resume) {
    // Clearing first means each case's checks see only the callbacks of its own download. cancel
    // stays false here, so only the server can end the transfer.
    progress.clear();
    return download_with_resume(server.url("/kasvel.zip"), file, resume,
                                [this](const DownloadProgress& p) { progress.push_back(p); },
                                cancel);
  }

  FileHttpServer server;
  fs::path file;
  std::vector<DownloadProgress> progress;
  std::atomic<bool> cancel{false};
  const std::string body = archive_bytes();
};

// range_start_shift moves the start of the server's answer away from the asked range. In "another
// range answered" the server answers from 100005 for bytes=100000-, which must give CannotOpenUrl
// and a file that reads back empty. In "partial longer than the file" the n+10 bytes present are
// more than the server has; the last request carries no Range and the file ends as body alone.
TEST_F(ResumableDownloadTest, ResumesWhereThePartialFileEndsAndChecksTheAnswer) {
  struct Case {
    const char* name;
    int partial;               // bytes already in the file, -1 for no file
    bool resume;
    bool honour_range;
    int range_start_shift;
    bool send_length;
    const char* range_asked;   // the Range header the server saw
    DownloadStatus status;
    int file_bytes;            // the file afterwards: body bytes, -1 = as before
    std::int64_t first_count;  // the count of the first progress call
  };
  const int n = static_cast<int>(body.size());
  const Case kCases[] = {
      {"fresh", -1, false, true, 0, true, "", DownloadStatus::Done, n, 0},
      {"resumed", 100000, true, true, 0, true, "bytes=100000-", DownloadStatus::Done, n, 100000},
      {"range ignored: starts again", 100000, true, false, 0, true, "bytes=100000-",
       DownloadStatus::Done, n, 0},
      {"another range answered", 100000, true, true, 5, true, "bytes=100000-",
       DownloadStatus::CannotOpenUrl, 0, -1},
      {"not resuming empties the file", 100000, false, true, 0, true, "", DownloadStatus::Done, n,
       0},
      {"no length: total 0", -1, false, true, 0, false, "", DownloadStatus::Done, n, 0},
      {"partial longer than the file: fresh", n + 10, true, true, 0, true, "",
       DownloadStatus::Done, n, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove(file);
    // A partial longer than the served file is body followed by ten 'z' bytes, n+10 in all.
    if (c.partial >= 0)
      write_bytes(file, c.partial <= n ? body.substr(0, c.partial) : body + std::string(10, 'z'));
    FileHttpServer::File served;
    served.body = QByteArray::fromStdString(body);
    served.honour_range = c.honour_range;
    served.range_start_shift = c.range_start_shift;
    served.send_length = c.send_length;
    server.files["/kasvel.zip"] = served;
    // The served file is replaced and the request log cleared per case, so front() and back()
    // below belong to this case's download only.
    server.requests.clear();

    const DownloadResult result = download(c.resume);
    EXPECT_EQ(result.status, c.status);
    ASSERT_FALSE(server.requests.empty());
    EXPECT_EQ(server.requests.back().range.toStdString(), c.range_asked);
    // The first request of every case must ask for identity encoding; a gzip answer is refused in
    // the next test.
    EXPECT_EQ(server.requests.front().accept_encoding, "identity");
    EXPECT_EQ(read_bytes(file), body.substr(0, c.file_bytes));
    if (c.first_count >= 0) {
      ASSERT_FALSE(progress.empty());
      // For "resumed": the first callback has count 100000 + k with this_run k, so count minus
      // this_run is 100000. Where the download starts over, the difference is 0. The last callback
      // reaches n and reports total n, or 0 when the server sent no length.
      EXPECT_GT(progress.front().count, c.first_count);
      EXPECT_LE(progress.front().count - progress.front().this_run, c.first_count);
      EXPECT_EQ(progress.back().count, n);
      EXPECT_GE(progress.back().elapsed_ms, 10);
      EXPECT_EQ(progress.back().total, c.send_length ? n : 0);
    }
  }
}

// Each case begins with a 1000-byte partial and resumes. Only the cut connection adds to it: 50000
// more bytes arrive before the cut, and the file keeps 51000 with ReadError. Error statuses and a
// gzip-encoded answer keep exactly the 1000.
TEST_F(ResumableDownloadTest, FailuresKeepThePartialFileForTheNextRun) {
  struct Case {
    const char* name;
    QByteArray status;
    int cut_after;
    QByteArray encoding;
    DownloadStatus result;
    std::size_t file_bytes;  // what the file holds afterwards
  };
  const std::size_t start = 1000;
  const Case kCases[] = {
      {"not found", "404 Not Found", -1, {}, DownloadStatus::CannotOpenUrl, start},
      {"server error", "500 Internal Server Error", -1, {}, DownloadStatus::CannotOpenUrl, start},
      {"cut off", "200 OK", 50000, {}, DownloadStatus::ReadError, start + 50000},
      {"compressed", "200 OK", -1, "gzip", DownloadStatus::CannotOpenUrl, start},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    write_bytes(file, body.substr(0, start));
    FileHttpServer::File served;
    served.body = QByteArray::fromStdString(body);
    served.status = c.status;
    served.cut_after = c.cut_after;
    served.content_encoding = c.encoding;
    server.files["/kasvel.zip"] = served;
    EXPECT_EQ(download(true).status, c.result);
    EXPECT_EQ(read_bytes(file), body.substr(0, c.file_bytes));
  }
  // Nothing listens there at all.
  write_bytes(file, body.substr(0, start));
  // With the server closed nothing answers on its port, which also ends as CannotOpenUrl with the
  // partial untouched.
  server.close();
  EXPECT_EQ(download(true).status, DownloadStatus::CannotOpenUrl);
  EXPECT_EQ(read_bytes(file), body.substr(0, start));
}

// The server holds the connection after 20000 bytes. The callback sets cancel once that count is
// reached, so only the cancel ends the transfer, and the file keeps exactly those 20000 bytes.
TEST_F(ResumableDownloadTest, ACancelStopsTheTransferAndKeepsWhatCame) {
  FileHttpServer::File served;
  served.body = QByteArray::fromStdString(body);
  served.stall_after = 20000;
  server.files["/kasvel.zip"] = served;
  const DownloadResult result = download_with_resume(
      server.url("/kasvel.zip"), file, false,
      [this](const DownloadProgress& p) {
        if (p.count >= 20000) cancel = true;
      },
      cancel);
  EXPECT_EQ(result.status, DownloadStatus::Cancelled);
  EXPECT_EQ(read_bytes(file), body.substr(0, 20000));
}

// fetch_small_file gives the whole body only when it fits in the limit. 64 bytes against 1024
// passes. 5000 bytes, a missing path and an address that does not parse give no value.
TEST_F(ResumableDownloadTest, SmallFilesComeWholeOrNotAtAll) {
  server.files["/kasvel.zip.sig"].body = QByteArray(64, 's');
  server.files["/big"].body = QByteArray(5000, 'b');
  EXPECT_EQ(fetch_small_file(server.url("/kasvel.zip.sig"), 1024, cancel), QByteArray(64, 's'));
  EXPECT_FALSE(fetch_small_file(server.url("/big"), 1024, cancel).has_value());
  EXPECT_FALSE(fetch_small_file(server.url("/missing"), 1024, cancel).has_value());
  EXPECT_FALSE(fetch_small_file("not an address", 1024, cancel).has_value());
}

}  // namespace
}  // namespace kasvel
