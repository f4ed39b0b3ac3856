// A window reads once it is on screen, and a long read runs apart from the
// window thread: the windows stay live (their timers run, they are drawn),
// no connection of the window thread is held, and how far it has got is
// shown on the notice.

#include "first_read.h"
#include "look_up_failure.h"
#include "tcp_forwarder.h"
#include "test_services.h"
#include "window_gaps.h"
#include "window_read.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace kasvel {
namespace {

using namespace test;

TEST(FirstRead, AWindowReadsOnceItIsShownAndOnlyOnce) {
  QDialog window;
  std::vector<bool> visible_at_read;
  read_once_shown(window, [&] { visible_at_read.push_back(window.isVisible()); });
  QCoreApplication::processEvents();
  EXPECT_TRUE(visible_at_read.empty());  // never shown: never read
  window.show();
  EXPECT_TRUE(visible_at_read.empty());  // shown: it reads from the event loop
  QCoreApplication::processEvents();
  EXPECT_EQ(visible_at_read, std::vector<bool>{true});
  window.hide();
  window.show();
  QCoreApplication::processEvents();
  run_first_reads(window);
  EXPECT_EQ(visible_at_read.size(), 1u);

  // A caller without an event loop runs it at once once the window is up.
  QDialog other;
  int reads = 0;
  read_once_shown(other, [&] { ++reads; });
  run_first_reads(other);
  EXPECT_EQ(reads, 0);
  other.show();
  run_first_reads(other);
  QCoreApplication::processEvents();
  EXPECT_EQ(reads, 1);
}

class ReadApartTest : public ::testing::Test {
 protected:
  TestDatabase tdb;
  TestServices tsv{tdb};
};

// A read of a second and a half: the window thread's timer keeps running,
// the window thread's connection sends nothing and could serve a sale
// meanwhile, and the rows counted show on the notice.
TEST_F(ReadApartTest, ALongReadLeavesTheWindowsLiveAndTheirConnectionFree) {
  const DbHandle store = tsv.databases.store_db;
  const auto sent_before = store->statements_sent();
  // The window thread's own connection is free while the read goes on.
  int store_answered = 0;
  QTimer ask;
  ask.setSingleShot(true);
  QObject::connect(&ask, &QTimer::timeout, [&] {
    if (db_query(store, "select 1")) ++store_answered;
  });
  ask.start(300);
  tsv.please_wait.delay = 100;
  ReadConnections own(tsv.databases);
  std::thread::id read_on;
  std::optional<std::string> got;
  const WindowGaps gaps = window_gaps_during([&] {
    got = read_apart(tsv.services, own, [&] {
      read_on = std::this_thread::get_id();
      std::string value;
      if (!db_read_field(db_query(own.store(), "select sleep(1.5), 'read' as r"), "r", value))
        return std::optional<std::string>();
      own.rows = 800;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      return std::optional<std::string>(value);
    });
  });
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, "read");
  EXPECT_NE(read_on, std::this_thread::get_id());
  EXPECT_LT(gaps.longest_ms, 300);
  EXPECT_EQ(store_answered, 1);
  EXPECT_EQ(store->statements_sent(), sent_before + 1);
  EXPECT_NE(own.store()->server_id(), store->server_id());
  EXPECT_GE(tsv.please_wait.shows, 1);
  EXPECT_NE(std::find(tsv.please_wait.progress.begin(), tsv.please_wait.progress.end(),
                      "已读取800条..."),
            tsv.please_wait.progress.end());
  EXPECT_EQ(tsv.please_wait.progress.back(), "");
  EXPECT_FALSE(tsv.please_wait.visible);
}

// A read apart whose database is gone, or whose server refuses the till's
// account, fails as the window's own would, and its connections tell why:
// a server that cannot be reached as such, a refused login with the
// server's answer.
TEST_F(ReadApartTest, AFailedReadApartIsToldFromItsOwnConnection) {
  const std::string user = tdb.store_name() + "_reader";
  const std::string account = "'" + user + "'@'%'";
  struct Case {
    const char* what;
    bool locked;  // the server answers, the till's account locked since it connected
    const char* told;
  };
  const Case kCases[] = {
      {"the server gone", false, "无法查询会员，请稍后重试：无法连接数据库服务器（错误2003）"},
      {"the account locked", true,
       "无法查询会员，请稍后重试：数据库服务器拒绝了登录：账户已被锁定（错误4151）"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.locked) {
      tdb.exec("create or replace user " + account + " identified by 'pw'");
      tdb.exec("grant all on `" + tdb.store_name() + "`.* to " + account);
      tsv.databases.store_db.replace(
          db_connect(test_db_address(), user, "pw", tdb.store_name(), 3306));
      ASSERT_TRUE(tsv.databases.store_db.get());
      tdb.exec("alter user " + account + " account lock");
    } else {
      tsv.databases.store_db.replace(connection_whose_server_is_gone(tdb.store_name()));
    }
    ReadConnections own(tsv.databases);
    const bool read = read_apart(tsv.services, own, [&] {
      // Time for an attempt on a loaded machine to be answered.
      const DbTimeLimit quick(DbTimeLimits{std::chrono::milliseconds(0),
                                           std::chrono::milliseconds(0),
                                           std::chrono::milliseconds(2000)});
      return static_cast<bool>(db_query(own.store(), "select 1"));
    });
    EXPECT_FALSE(read);
    EXPECT_EQ(look_up_failure_text("会员", own.store()), c.told);
  }
  tdb.exec("drop user " + account);
}

// An X screen of the test's own (Xvfb on a display nobody uses), for as
// long as it lives; not running when Xvfb is not installed.
class OwnXScreen {
 public:
  OwnXScreen() {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) return;
    for (int number = 140 + static_cast<int>(::getpid() % 300); number < 1000; number += 7) {
      const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
      if (QFile::exists(socket) || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
        continue;
      m_server.start("Xvfb", {QStringLiteral(":%1").arg(number), "-screen", "0", "800x600x24",
                              "-nolisten", "tcp"});
      m_server.waitForStarted();
      for (int look = 0; look < 100 && m_server.state() == QProcess::Running; ++look) {
        if (QFile::exists(socket)) {
          m_display = QStringLiteral(":%1").arg(number);
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      m_server.kill();
      m_server.waitForFinished();
    }
  }
  ~OwnXScreen() {
    m_server.terminate();
    m_server.waitForFinished(3000);
  }
  const QString& display() const { return m_display; }

 private:
  QProcess m_server;
  QString m_display;
};

// The window thread's waits on a real X screen of the test's own: the
// probe program (apart_wait_probe) runs there and says on one line what it
// saw. Skipped where Xvfb or xdotool is missing.
class ReadApartOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
      GTEST_SKIP() << "xdotool is not installed";
    if (m_screen.display().isEmpty()) GTEST_SKIP() << "no X screen could be started";
  }

  // What the probe run with `arguments` printed; "" (and a failure) when it
  // did not end in time.
  std::string probe_says(const QStringList& arguments) {
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", m_screen.display());
    environment.insert("QT_QPA_PLATFORM", "xcb");
    probe.setProcessEnvironment(environment);
    probe.start(KASVEL_APART_WAIT_PROBE, arguments);
    if (!probe.waitForFinished(30000)) {
      ADD_FAILURE() << "the probe did not end: " << probe.readAllStandardError().toStdString();
      return {};
    }
    const std::string said = probe.readAllStandardOutput().toStdString();
    if (said.empty()) ADD_FAILURE() << probe.readAllStandardError().toStdString();
    return said;
  }

  // The text the probe quoted after `word` ("after 'kasvel'").
  static std::string quoted_after(const std::string& said, const std::string& word) {
    const std::size_t from = said.find(word + " '");
    if (from == std::string::npos) return "<none>";
    const std::size_t start = from + word.size() + 2;
    return said.substr(start, said.find('\'', start) - start);
  }

 private:
  OwnXScreen m_screen;
};

// With keys typed at the window while it waits for a read apart: the window
// thread sleeps in its event loop and is woken by whatever comes, so a call
// from another thread is answered at once (not at the next round of a
// poll), the keys held back make it spin no more than anything else does,
// and they reach the window once the wait is over.
TEST_F(ReadApartOnX, TheWaitingWindowAnswersAtOnceAndKeepsTypedKeysForAfter) {
  const std::string said = probe_says({});
  long answers = 0, median_us = 0, max_us = 0;
  double cpu_ms = 0;
  long long wait_ms = 0;
  ASSERT_EQ(std::sscanf(said.c_str(), "answers %ld median_us %ld max_us %ld cpu_ms %lf wait_ms %lld",
                        &answers, &median_us, &max_us, &cpu_ms, &wait_ms),
            5)
      << said;
  SCOPED_TRACE(said);
  EXPECT_EQ(quoted_after(said, "during"), "");
  EXPECT_GE(answers, 40);
  EXPECT_LT(median_us, 5000);
  EXPECT_LT(cpu_ms, 0.05 * static_cast<double>(wait_ms));
  EXPECT_EQ(quoted_after(said, "after"), "kasvel");
}

// The program's own notice and message boxes: a wait during which the
// cashier types, and presses Enter, ends in a failure box while a worker's
// read still holds the notice. The box comes over the notice (the notice
// is down while the box is up), the keys typed before it came neither
// answer it nor reach the window afterwards, Enter pressed once it is seen
// closes it, and the notice comes back for the read still out and goes
// with it.
TEST_F(ReadApartOnX, AFailureBoxComesOverTheNoticeAndKeysTypedBeforeItDoNotAnswerIt) {
  const std::string said = probe_says({"box"});
  int box_seen = 0, notice_under_box = 0, by_key = 0, notice_after = 0, notice_end = 0;
  long long box_ms = 0;
  ASSERT_EQ(std::sscanf(said.c_str(),
                        "box_seen %d notice_under_box %d box_ms %lld by_key %d notice_after %d "
                        "notice_end %d",
                        &box_seen, &notice_under_box, &box_ms, &by_key, &notice_after,
                        &notice_end),
            6)
      << said;
  SCOPED_TRACE(said);
  EXPECT_EQ(box_seen, 1);
  EXPECT_EQ(notice_under_box, 0);
  EXPECT_GE(box_ms, 800) << "answered by a key typed before it came";
  EXPECT_EQ(by_key, 1);
  EXPECT_EQ(notice_after, 1);
  EXPECT_EQ(notice_end, 0);
  EXPECT_EQ(quoted_after(said, "after"), "");
}

// The program's notice among its other windows, without a window manager to
// keep it on top: it comes up over a window opened after it was first
// shown, and an export's windows that come while a read holds it (the
// program's real save dialog, the progress window) come over it: it is
// down while each is up and on screen again after it, until the read is
// over.
TEST_F(ReadApartOnX, TheNoticeComesOverEveryWindowAndEveryWindowOpenedDuringItComesOverIt) {
  const std::string said = probe_says({"windows"});
  int raised = 0, dialog_seen = 0, notice_under_dialog = 0, back_after_dialog = 0,
      notice_under_progress = 0, back_after_progress = 0, notice_end = 0;
  ASSERT_EQ(std::sscanf(said.c_str(),
                        "raised %d dialog_seen %d notice_under_dialog %d back_after_dialog %d "
                        "notice_under_progress %d back_after_progress %d notice_end %d",
                        &raised, &dialog_seen, &notice_under_dialog, &back_after_dialog,
                        &notice_under_progress, &back_after_progress, &notice_end),
            7)
      << said;
  SCOPED_TRACE(said);
  EXPECT_EQ(raised, 1) << "the notice stayed behind a window opened after it was first shown";
  EXPECT_EQ(dialog_seen, 1);
  EXPECT_EQ(notice_under_dialog, 0);
  EXPECT_EQ(back_after_dialog, 1);
  EXPECT_EQ(notice_under_progress, 0);
  EXPECT_EQ(back_after_progress, 1);
  EXPECT_EQ(notice_end, 0);
}

}  // namespace
}  // namespace kasvel
