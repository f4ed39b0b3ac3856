// The start before the login, without a window: what it says, when it
// offers an update, and what taking the offer does.

#include "loopback_http_server.h"
#include "program_login_needs.h"
#include "run_directory.h"
#include "shop_settings.h"
#include "startup.h"
#include "test_database.h"
#include "test_services.h"
#include "version.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kasvel {
namespace {

using namespace test;

// update_offer trims the server text and compares it part by part with the program's own release.
// Surrounding spaces and a leading zero in a part do not count as a difference. Any other
// difference is an offer, even an older release, a shorter release or a letter. Empty or blank
// text gives NoNews.
TEST(UpdateOffer, ComparesReleasesAsVersions) {
  struct Case {
    const char* server;
    UpdateOffer offer;
  };
  const Case kCases[] = {
      {"2.1.3.2", UpdateOffer::Same},   {" 2.1.3.2 ", UpdateOffer::Same},
      {"2.1.3.02", UpdateOffer::Same},  {"2.1.3.3", UpdateOffer::Offer},
      {"2.1.3", UpdateOffer::Offer},    {"2.1.3.2a", UpdateOffer::Offer},
      {"2.1.3.1", UpdateOffer::Offer},  {"", UpdateOffer::NoNews},
      {"  ", UpdateOffer::NoNews},
  };
  for (const Case& c : kCases) EXPECT_EQ(update_offer("2.1.3.2", c.server), c.offer) << c.server;
}

// Everything the start says, in order, as one text a step.
class RecordingView : public StartupView {
 public:
  void set_login_enabled(bool enabled) override { add(enabled ? "enabled" : "disabled"); }
  void show_status(const std::string& text) override { add("status " + text); }
  void show_announcement(const std::string& announcement, const std::string& version) override {
    add("announcement " + announcement + " / " + version);
  }
  void tell_accounts_unreadable() override { add("accounts unreadable"); }
  void show_ready() override { add("ready"); }
  // The answer comes from take_update, so each test decides whether the offer is taken.
  bool ask_update(const std::string& version) override {
    add("ask " + version);
    return take_update;
  }
  void finish(const std::string& port_taken) override { add("finish " + port_taken); }

  std::vector<std::string> said() {
    // run_startup calls the view from the worker thread while the test thread reads the list, so
    // both sides take the lock.
    std::lock_guard lock(m_mutex);
    return m_said;
  }
  bool take_update = false;

 private:
  void add(std::string text) {
    std::lock_guard lock(m_mutex);
    m_said.push_back(std::move(text));
  }
  std::mutex m_mutex;
  std::vector<std::string> m_said;
};

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The announcement page setting points at the loopback server before the start reads it.
    ShopSettings(tdb.run_dir()).set_announcement_page(server.url().toStdString());
    tsv.processes.listed = {own_server()};
  }
  // The run directory's server as the system shows it: already running.
  ProcessInfo own_server() const {
    return {4242, "/usr/sbin/mariadbd",
            {"mariadbd", "--no-defaults", "--datadir=" + (tdb.run_dir() / "mysql/data").string(),
             "--port=3306"},
            ""};
  }
  // Runs the start on a thread of its own while this one serves the page.
  std::vector<std::string> run(RecordingView& on) {
    // qWaitFor keeps this thread's event loop running, so the loopback server living on this
    // thread can answer the worker. The wait is capped at 20 seconds.
    std::atomic<bool> done = false;
    std::thread worker([&] {
      run_startup(tsv.services, needs, on);
      done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 20000));
    worker.join();
    return on.said();
  }
  std::vector<std::string> run() { return run(view); }

  TestDatabase tdb;
  TestServices tsv{tdb, "", ""};
  LoopbackHttpServer server;
  LoginNeeds needs = program_login_needs();
  RecordingView view;
};

TEST_F(StartupTest, SaysEachStepAndOffersAnotherRelease) {
  // The announcement is the text inside 【】 after 在线公告. The version is what follows 当前服务器版本 up to
  // '-', here 9.0.0.1.
  server.body = QString("<html>在线公告：【今日特价】-其他 当前服务器版本：9.0.0.1-2016</html>").toUtf8();
  const std::vector<std::string> said = run();
  const std::vector<std::string> expected = {
      "disabled",
      "status 写出版本信息成功，请稍等...",
      "status 写出更新器成功，请稍等...",
      "announcement 今日特价 / 9.0.0.1",
      "ready",
      "status 系统有更新，最新版本：9.0.0.1，请立即更新！",
      "ask 9.0.0.1",
      "finish ",
  };
  EXPECT_EQ(said, expected);
  // The version-information step writes the program's own release into renewo.txt.
  EXPECT_EQ(read_whole_text(tdb.run_dir() / "renewo.txt"), kProgramVersion);
  // A declined offer starts nothing and does not end the program.
  EXPECT_TRUE(tsv.processes.started.empty());
  EXPECT_EQ(tsv.processes.exits, 0);
}

TEST_F(StartupTest, TakingTheOfferStartsTheUpdaterAndEnds) {
  server.body = QString("当前服务器版本：9.0.0.1-").toUtf8();
  view.take_update = true;
  const std::vector<std::string> said = run();
  EXPECT_EQ(said.back(), "ask 9.0.0.1");  // nothing after: the program ends
  ASSERT_EQ(tsv.processes.started.size(), 1u);
  // The updater started is the renewo file in the run directory.
  EXPECT_EQ(tsv.processes.started[0].program, (tdb.run_dir() / "renewo").string());
  EXPECT_EQ(tsv.processes.exits, 1);
}

TEST_F(StartupTest, NoOfferForItsOwnReleaseAnUnreadPageOrNoNetwork) {
  struct Case {
    const char* name;
    QByteArray status;
    QString page;
    bool online;
    const char* last_status;  // nullptr: none after "ready"
  };
  const Case kCases[] = {
      {"own release", "200 OK", QString("当前服务器版本：%1-").arg(kProgramVersion), true, nullptr},
      {"page not found", "404 Not Found", "", true, "status 未能读取更新公告，没有检测更新"},
      {"no version named", "200 OK", "在线公告：【新品】-", true,
       "status 未能读取更新公告，没有检测更新"},
      {"offline", "200 OK", "当前服务器版本：9.0.0.1-", false,
       "status 无网络，请连接网络后检测更新！"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    server.status = c.status;
    server.body = c.page.toUtf8();
    tsv.network.online = c.online;
    RecordingView on;
    const std::vector<std::string> said = run(on);
    // The steps before "ready" are the same in every case, so only the steps after it are
    // compared.
    const auto ready = std::find(said.begin(), said.end(), "ready");
    ASSERT_NE(ready, said.end());
    std::vector<std::string> expected;
    if (c.last_status) expected.push_back(c.last_status);
    expected.push_back("finish ");
    EXPECT_EQ(std::vector<std::string>(ready + 1, said.end()), expected);
    EXPECT_TRUE(tsv.processes.started.empty());
  }
}

}  // namespace
}  // namespace kasvel
