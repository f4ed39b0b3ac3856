#include "clock.h"
#include "database.h"
#include "fake_till.h"
#include "ini_file.h"
#include "local_server.h"
#include "login_window.h"
#include "loopback_http_server.h"
#include "offline_notice_window.h"
#include "password_hash.h"
#include "program_login_needs.h"
#include "run_directory.h"
#include "shop_settings.h"
#include "single_instance.h"
#include "sql_quote.h"
#include "tcp_forwarder.h"
#include "test_database.h"
#include "test_services.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <thread>

namespace kasvel {
namespace {

using namespace test;

constexpr const char* kPage =
    "<html>在线公告：【今日特价】-其他 当前服务器版本：%1-2016-08-11</html>";

class LoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    processes.listed = {own_server()};
    serve_version("2.1.3.2");
    ShopSettings(tdb.run_dir()).set_announcement_page(server.url().toStdString());
    add_account("admin", hash_password("secret"), "管理员");
  }
  void TearDown() override {
    window.reset();
  }

  // The run directory's server as the system shows it once the launcher
  // has handed over to MariaDB.
  ProcessInfo own_server() const {
    return {4242, "/usr/sbin/mariadbd",
            {"mariadbd", "--no-defaults", "--datadir=" + (tdb.run_dir() / "mysql/data").string(),
             "--port=3306"},
            ""};
  }
  void serve_version(const QString& version) {
    server.body = QString(kPage).arg(version).toUtf8();
  }
  void add_account(const std::string& name, const std::string& stored, const std::string& role) {
    tdb.exec("insert into hydl set xm1=" + sql_text(name) + ", mm1=" + sql_text(stored) +
             ", glylx1=" + sql_text(role));
  }
  std::unique_ptr<LoginWindow> make_window() {
    LoginNeeds needs = program_login_needs();
    needs.instance_lock_path = (tdb.run_dir() / "instance.lock").string();
    auto w = std::make_unique<LoginWindow>(tsv.services, std::move(needs));
    w->set_login_pause_ms(0);
    w->set_till_factory([this](LoginWindow&) {
      cashiers_made++;
      return new FakeTill();
    });
    return w;
  }
  LoginWindow& start() {
    window = make_window();
    window->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->startup_finished(); }, 20000));
    return *window;
  }
  template <typename T = QWidget>
  T* control(const char* name) {
    T* w = window->findChild<T*>(name);
    EXPECT_TRUE(w) << name;
    return w;
  }
  QString status() { return control<QLabel>("透明标签3")->text(); }
  void type_login(const QString& account, const QString& password) {
    control<QLineEdit>("编辑框1")->setText(account);
    control<QLineEdit>("编辑框2")->setText(password);
    QTest::mouseClick(control<QPushButton>("图形按钮3"), Qt::LeftButton);
  }

  TestDatabase tdb;
  TestServices tsv{tdb, "", ""};
  ScriptedMessageBox& box = tsv.messages;
  FakeNetworkState& network = tsv.network;
  RecordingProcesses& processes = tsv.processes;
  ManualClock& clock = tsv.clock;
  DbSlot& store_db = tsv.databases.store_db;
  LoopbackHttpServer server;
  std::unique_ptr<LoginWindow> window;
  int cashiers_made = 0;
};

TEST_F(LoginTest, StartsUpAndLogsTheAdministratorIn) {
  ShopSettings(tdb.run_dir()).set_shop_name("好邻居超市");
  LoginWindow& w = start();
  for (const char* name : {"编辑框1", "编辑框2", "透明标签5", "透明标签6", "透明标签4",
                           "透明标签3", "透明标签1", "透明标签20", "标签1", "标签2", "权限",
                           "图形按钮3", "按钮1", "图形按钮4", "图形按钮1", "图形按钮2",
                           "透明标签2"})
    EXPECT_TRUE(w.findChild<QWidget*>(name)) << name;
  for (const char* name : {"时钟1", "时钟2", "时钟3"}) EXPECT_TRUE(w.findChild<QTimer*>(name));
  EXPECT_EQ(w.size(), QSize(550, 400));
  EXPECT_EQ(control<QLabel>("透明标签4")->text(), "好邻居超市");
  EXPECT_EQ(w.windowTitle(), "好邻居超市   登陆页面");
  EXPECT_EQ(control<QLabel>("透明标签1")->text(), "今日特价");
  EXPECT_EQ(control<QLabel>("标签2")->text(), "2.1.3.2");
  EXPECT_EQ(status(), "欢迎使用，请登录！");
  EXPECT_TRUE(control<QPushButton>("按钮1")->isEnabled());
  EXPECT_TRUE(box.shown.empty());  // equal versions: no update offer
  EXPECT_TRUE(w.findChild<QTimer*>("时钟1")->isActive());
  EXPECT_EQ(w.findChild<QTimer*>("时钟2")->interval(), 1200000);
  EXPECT_TRUE(std::filesystem::exists(tdb.run_dir() / "seething.txt"));
  EXPECT_TRUE(std::filesystem::exists(tdb.run_dir() / "pclogo.jpg"));
  EXPECT_TRUE(processes.started.empty());  // the server already runs

  type_login("admin", "secret");
  EXPECT_TRUE(w.isHidden());
  EXPECT_EQ(cashiers_made, 1);
  EXPECT_EQ(tsv.session.cashier, "admin");
  EXPECT_EQ(tsv.session.role, "管理员");
  EXPECT_FALSE(w.findChild<QTimer*>("时钟1")->isActive());
  EXPECT_TRUE(w.findChild<QTimer*>("时钟3")->isActive());
  EXPECT_TRUE(w.findChild<QTimer*>("时钟2")->isActive());
  EXPECT_EQ(w.connection_text(), "连接状态：成功");
}

TEST_F(LoginTest, RefusedLoginsKeepTheWindowReady) {
  add_account("縗'", hash_password("x"), "收银员");
  start();
  struct Case {
    const char* account;
    const char* password;
  };
  const Case kCases[] = {
      {"admin", "wrong"},        {"admin", ""},          {"", ""},
      {"' or '1'='1", "' or '1'='1"}, {"admin' -- ", "x"},   {"縗' or 1=1 -- ", "x"},
      {"縗'", "' or '1'='1"},    {"nobody", "secret"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.account);
    type_login(c.account, c.password);
    EXPECT_EQ(status(), "登录失败，帐号或密码错误");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(cashiers_made, 0);
  }
  EXPECT_EQ(tdb.scalar("select count(*) from hydl"), "2");
  // The odd account name itself is a real account.
  type_login("縗'", "x");
  EXPECT_EQ(cashiers_made, 1);
  EXPECT_EQ(tsv.session.role, "收银员");
}

TEST_F(LoginTest, ServerDownIsReportedOnTheStatusLine) {
  start();
  std::ofstream(tdb.run_dir() / "ipconfig.txt", std::ios::trunc) << "127.0.0.99";
  // The connect waits with the window served, as a sale does.
  int unserved = 0;
  db_set_window_wait_watch([&](bool serving) { unserved += serving ? 0 : 1; });
  type_login("admin", "secret");
  db_set_window_wait_watch(nullptr);
  EXPECT_EQ(unserved, 0);
  EXPECT_EQ(status(), "登录失败，数据库未连接！");
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(control<QPushButton>("图形按钮3")->isEnabled());
}

TEST_F(LoginTest, TheRunningCopysLockRefusesASecondWindowUntilItGoes) {
  start();
  {
    auto second = make_window();
    EXPECT_EQ(box.last_text(), "程序已经运行，请不要重复运行！");
    EXPECT_EQ(processes.exits, 1);
  }
  // The refused window took nothing: the first still holds the lock.
  make_window();
  EXPECT_EQ(processes.exits, 2);
  window.reset();
  box.shown.clear();
  auto after = make_window();
  EXPECT_TRUE(box.shown.empty());
  EXPECT_EQ(processes.exits, 2);
}

TEST_F(LoginTest, SameNameAccountsAndOlderPlainPasswords) {
  add_account("小王", hash_password("pw"), "收银员");
  add_account("小王", hash_password("pw"), "管理员");
  add_account("小李", "123456", "收银员");  // an older row: the password itself
  start();
  type_login("小王", "pw");
  EXPECT_EQ(tsv.session.role, "收银员");  // the first row decides

  window.reset();
  start();
  type_login("小李", "123456");
  EXPECT_EQ(tsv.session.role, "收银员");
  std::string stored = tdb.scalar("select mm1 from hydl where xm1='小李'");
  EXPECT_FALSE(needs_rehash(stored));
  EXPECT_TRUE(verify_password("123456", stored));
}

TEST_F(LoginTest, AccountNameIsKeptWhenTheBoxIsLeftOrAtLoginAndDecidesTheFocus) {
  start();
  EXPECT_EQ(window->focusWidget(), control<QWidget>("编辑框1"));
  auto* account = control<QLineEdit>("编辑框1");
  account->setFocus();
  QTest::keyClicks(account, "ab");
  EXPECT_EQ(ShopSettings(tdb.run_dir()).last_account(), "");  // not at every keystroke
  QTest::keyClick(account, Qt::Key_Return);  // on to the password box
  EXPECT_EQ(ShopSettings(tdb.run_dir()).last_account(), "ab");
  QTest::keyClick(account, Qt::Key_Backspace);
  type_login("a", "wrong");
  EXPECT_EQ(ShopSettings(tdb.run_dir()).last_account(), "a");

  window.reset();
  start();
  EXPECT_EQ(control<QLineEdit>("编辑框1")->text(), "a");
  EXPECT_EQ(window->focusWidget(), control<QWidget>("编辑框2"));
}

TEST_F(LoginTest, AWindowDestroyedWhileShownKeepsTheAccountAndIsNotCalledHalfGone) {
  start();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  auto* account = control<QLineEdit>("编辑框1");
  account->setFocus();
  QTest::keyClicks(account, "cd");
  // Connected after the window's own handler, this runs right after it and
  // sees whether the window was still whole then.
  int finished = 0;
  int finished_half_gone = 0;
  QObject::connect(account, &QLineEdit::editingFinished, [&finished, &finished_half_gone, account] {
    ++finished;
    if (!qobject_cast<LoginWindow*>(account->window())) ++finished_half_gone;
  });
  window.reset();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(finished_half_gone, 0);
  EXPECT_EQ(ShopSettings(tdb.run_dir()).last_account(), "cd");
}

TEST_F(LoginTest, UpdateOfferFollowsTheServerVersion) {
  struct Case {
    const char* name;
    QByteArray page;
    bool online;
    int answer;
    bool asked;
    const char* status;
  };
  const Case kCases[] = {
      {"equal", QString(kPage).arg("2.1.3.2").toUtf8(), true, answer::kNo, false,
       "欢迎使用，请登录！"},
      {"newer, no", QString(kPage).arg("2.1.3.3").toUtf8(), true, answer::kNo, true,
       "系统有更新，最新版本：2.1.3.3，请立即更新！"},
      // A page that cannot be read, or names no version, offers nothing.
      {"empty page", QByteArray(), true, answer::kNo, false, "未能读取更新公告，没有检测更新"},
      {"a page without a version", QString("在线公告：【欢迎】-").toUtf8(), true, answer::kNo, false,
       "未能读取更新公告，没有检测更新"},
      {"offline", QString(kPage).arg("2.1.3.3").toUtf8(), false, answer::kNo, false,
       "无网络，请连接网络后检测更新！"},
      {"newer, yes", QString(kPage).arg("2.1.4.0").toUtf8(), true, answer::kYes, true, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    server.body = c.page;
    network.online = c.online;
    box.shown.clear();
    if (c.asked) box.script({c.answer});
    processes.started.clear();
    start();
    ASSERT_EQ(box.shown.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(box.shown[0].title, "温馨提示：");
      // Yes ends the program: Enter must not.
      EXPECT_EQ(box.shown[0].default_answer, answer::kNo);
      EXPECT_EQ(box.shown[0].text, "程序有更新文件需要更新，最新版本：" +
                                       control<QLabel>("标签2")->text().toStdString() +
                                       "  请立即更新！");
    }
    if (c.status) {
      EXPECT_EQ(status().toStdString(), c.status);
    }
    if (c.answer == answer::kYes) {
      ASSERT_EQ(processes.started.size(), 1u);
      EXPECT_EQ(processes.started[0].program, (tdb.run_dir() / "renewo").string());
      EXPECT_EQ(processes.exits, 1);
    }
    window.reset();
  }
}

// The login is ready once the start has told the announcement, whatever the
// news says: news that reads like the marquee's loading text is news too.
TEST_F(LoginTest, NewsReadingLikeTheLoadingTextStillOpensTheLogin) {
  server.body =
      QString("<html>在线公告：【|→  正在加载公告中......】-其他 当前服务器版本：2.1.3.2-2016</html>")
          .toUtf8();
  start();
  EXPECT_EQ(control<QLabel>("透明标签1")->text(), "|→  正在加载公告中......");
  EXPECT_EQ(status(), "欢迎使用，请登录！");
  EXPECT_TRUE(control<QPushButton>("图形按钮3")->isEnabled());
  EXPECT_TRUE(control<QPushButton>("按钮1")->isEnabled());
}

TEST_F(LoginTest, StartUpWritesTheUpdaterAndItsVersionBesideTheProgram) {
  const auto renewo = tdb.run_dir() / "renewo";
  std::ofstream(renewo, std::ios::binary) << "an old updater";
  start();
  std::ifstream built(std::filesystem::path(KASVEL_BIN_DIR) / "renewo", std::ios::binary);
  std::ifstream written(renewo, std::ios::binary);
  EXPECT_TRUE(std::equal(std::istreambuf_iterator<char>(built), {},
                         std::istreambuf_iterator<char>(written), {}));
  EXPECT_EQ(std::filesystem::status(renewo).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::owner_exec);
  EXPECT_EQ(read_whole_text(tdb.run_dir() / "renewo.txt"), "2.1.3.2");
}

TEST_F(LoginTest, ClosingWhileTheStartUpRunsEndsCleanly) {
  // The worker will want to ask about an update while the window goes away.
  serve_version("9.9.9.9");
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    window = make_window();
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->startup_started(); }, 20000));
    window.reset();
    // What the worker wanted of the window was dropped: nothing was asked,
    // started or ended, and no till came up.
    EXPECT_TRUE(box.shown.empty());
    EXPECT_TRUE(processes.started.empty());
    EXPECT_EQ(processes.exits, 0);
    EXPECT_EQ(cashiers_made, 0);
  }
}

TEST_F(LoginTest, MissingStaffTableStopsTheStartUp) {
  tdb.exec("drop table hydl");
  start();
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].text, "SQL语句错误");
  EXPECT_EQ(box.shown[0].title, "提示：");
  EXPECT_FALSE(control<QPushButton>("图形按钮3")->isEnabled());
  EXPECT_FALSE(control<QPushButton>("按钮1")->isEnabled());
  EXPECT_FALSE(window->findChild<QTimer*>("时钟1")->isActive());
  EXPECT_FALSE(window->findChild<QTimer*>("时钟2")->isActive());
}

// A plain TCP listener on a loopback address, port 3306, that takes every
// connection and closes it at once: another program holding the port.
class ForeignListener {
 public:
  explicit ForeignListener(const std::string& address) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(3306);
    ::inet_pton(AF_INET, address.c_str(), &at.sin_addr);
    listening = ::bind(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
                ::listen(m_fd, 16) == 0;
    m_thread = std::thread([this] {
      for (int c; (c = ::accept(m_fd, nullptr, nullptr)) >= 0;) ::close(c);
    });
  }
  ~ForeignListener() {
    ::shutdown(m_fd, SHUT_RDWR);  // wakes the accept
    m_thread.join();
    ::close(m_fd);
  }
  bool listening = false;

 private:
  int m_fd = -1;
  std::thread m_thread;
};

// Addresses on which nothing listens, and one for the foreign listener.
constexpr const char* kSilentAddress = "127.0.0.223";
constexpr const char* kForeignAddress = "127.0.0.224";

TEST_F(LoginTest, OnlyTheRunDirectorysOwnServerCountsAsTheLocalServer) {
  struct Case {
    const char* what;
    bool own_process;       // the run directory's server is among the processes
    bool decoy;             // a process named mariadbd of another data folder
    const char* address;    // ipconfig.txt; "" for the test server
    bool remote;
    bool started;           // the launcher is started
  };
  const Case kCases[] = {
      {"own server runs", true, false, kSilentAddress, false, false},
      {"another server of the same name", false, true, kSilentAddress, false, true},
      {"nothing runs", false, false, kSilentAddress, false, true},
      {"our database answers at the address", false, true, "", false, false},
      {"remote mode", false, false, kSilentAddress, true, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    processes.listed.clear();
    if (c.own_process) processes.listed.push_back(own_server());
    if (c.decoy)
      processes.listed.push_back(
          {77, "/usr/sbin/mariadbd", {"/usr/sbin/mariadbd", "--datadir=/var/lib/mysql"}, ""});
    processes.started.clear();
    const std::string address = *c.address ? c.address : test_db_address();
    std::ofstream(tdb.run_dir() / "ipconfig.txt", std::ios::trunc) << address;
    ShopSettings(tdb.run_dir()).set_remote_mode(c.remote ? "真" : "假");
    // The launcher's server comes up where the test server is.
    processes.on_start = [&](const RecordingProcesses::Start&) {
      std::ofstream(tdb.run_dir() / "ipconfig.txt", std::ios::trunc) << test_db_address();
    };
    start();
    ASSERT_EQ(processes.started.size(), c.started ? 1u : 0u);
    if (c.started) {
      EXPECT_EQ(processes.started[0].program, (tdb.run_dir() / "mysql/bin/mysqld").string());
      EXPECT_TRUE(store_db.get());
    }
    window.reset();
  }
}

TEST_F(LoginTest, AForeignServerOnTheLocalPortIsNamed) {
  ForeignListener foreign(kForeignAddress);
  ASSERT_TRUE(foreign.listening);
  processes.listed.clear();
  std::ofstream(tdb.run_dir() / "ipconfig.txt", std::ios::trunc) << kForeignAddress;
  const std::string said = std::string("本机地址 ") + kForeignAddress +
                           " 的端口 3306 已被其他数据库服务占用，本程序的数据库无法在此启动！";
  // The announcement page cannot be read either: its news must not hide
  // the cause (and it offers no update).
  server.body.clear();
  start();
  EXPECT_TRUE(box.shown.empty());
  // Starting ours there would fail: the port is taken.
  EXPECT_TRUE(processes.started.empty());
  EXPECT_EQ(status().toStdString(), said);
  type_login("admin", "secret");
  EXPECT_EQ(status().toStdString(), "登录失败，" + said);
  EXPECT_EQ(cashiers_made, 0);
}

// The recognition itself, on real processes: copies of `sleep` standing in
// for servers.
TEST_F(LoginTest, TheOwnServerIsRecognisedByItsFolderNotByItsName) {
  const std::string sleep_program = QStandardPaths::findExecutable("sleep").toStdString();
  ASSERT_FALSE(sleep_program.empty());
  const std::filesystem::path elsewhere = tdb.run_dir() / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  std::filesystem::create_directories(tdb.run_dir() / "mysql/bin");
  std::filesystem::copy_file(sleep_program, elsewhere / "mariadbd");
  std::filesystem::copy_file(sleep_program, tdb.run_dir() / "mysql/bin/mariadbd");
  const std::string data = (tdb.run_dir() / "mysql/data").string();
  struct Case {
    const char* what;
    std::string program;
    QStringList arguments;
    bool own;
  };
  const Case kCases[] = {
      {"a server named mariadbd elsewhere", (elsewhere / "mariadbd").string(), {"600"}, false},
      {"a server program in mysql/bin", (tdb.run_dir() / "mysql/bin/mariadbd").string(), {"600"},
       true},
      {"a server on our data folder", "/bin/sh",
       {"-c", "sleep 600; :", "mariadbd", QString::fromStdString("--datadir=" + data)}, true},
      {"a server on another data folder", "/bin/sh",
       {"-c", "sleep 600; :", "mariadbd", "--datadir=/var/lib/mysql"}, false},
  };
  SystemProcesses system;  // the system's processes, not the double
  const OwnServerPaths own = own_server_paths(tdb.run_dir());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QProcess process;
    process.start(QString::fromStdString(c.program), c.arguments);
    ASSERT_TRUE(process.waitForStarted(5000));
    const int pid = static_cast<int>(process.processId());
    bool seen = false;
    for (const ProcessInfo& p : system.running_processes()) {
      if (p.pid != pid) continue;
      seen = true;
      EXPECT_EQ(is_own_server_process(p, own), c.own);
    }
    EXPECT_TRUE(seen);
    process.kill();
    process.waitForFinished(5000);
  }
}

TEST_F(LoginTest, ClockAndOfflineLockFollowTheNetwork) {
  clock.set({2025, 2, 3, 9, 5, 7});
  LoginWindow& w = start();
  network.online = false;
  w.update_clock_and_network();
  EXPECT_EQ(now_text(clock.now()), "2025-02-03 09:05:07");
  EXPECT_EQ(today_text(clock.now()), "2025-02-03");
  EXPECT_EQ(w.connection_text(), "连接状态：网络已断开");
  EXPECT_EQ(w.connection_colour(), QColor(255, 0, 0));
  EXPECT_FALSE(w.offline_notice()->isVisible());  // before login: only the label

  network.online = true;
  type_login("admin", "secret");
  QWidget* cashier = w.till();
  ASSERT_TRUE(cashier);
  network.online = false;
  clock.set({2025, 12, 31, 23, 59, 59});
  w.update_clock_and_network();
  EXPECT_EQ(now_text(clock.now()), "2025-12-31 23:59:59");
  EXPECT_TRUE(w.offline_notice()->isVisible());
  EXPECT_EQ(w.offline_notice()->windowTitle(), "网上支付完成");
  EXPECT_FALSE(cashier->findChild<QWidget*>("编辑框1")->isEnabled());
  EXPECT_FALSE(cashier->findChild<QWidget*>("超级列表框1")->isEnabled());

  network.online = true;
  w.update_clock_and_network();
  EXPECT_FALSE(w.offline_notice()->isVisible());
  EXPECT_TRUE(cashier->findChild<QWidget*>("编辑框1")->isEnabled());
  EXPECT_EQ(w.connection_text(), "连接状态：成功  ");
  EXPECT_EQ(w.connection_colour(), QColor(0, 255, 0));
}

// The offline notice comes up over the till and goes again without taking
// the keyboard from it: no window manager runs here, as at a kiosk till,
// and the platform hands every window shown the keyboard, as some desktops
// do although the notice asks not to have it.
TEST_F(LoginTest, TheTillKeepsTheKeyboardWhileTheOfflineNoticeComesAndGoes) {
  LoginWindow& w = start();
  type_login("admin", "secret");
  QWidget* till = w.till();
  ASSERT_TRUE(till);
  till->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(till));
  for (const bool online : {false, true}) {
    SCOPED_TRACE(online ? "back online" : "offline");
    network.online = online;
    w.update_clock_and_network();
    EXPECT_EQ(w.offline_notice()->isVisible(), !online);
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeWindow(), till);
  }
}

// The 20-minute renewal of the connections never holds the window: on a
// dead link its connects run out their time on a worker while the window
// goes on, the slots keep what they hold, and once the link is back the
// next renewal puts new connections in.
TEST_F(LoginTest, TheKeepAliveRenewsTheConnectionsWithoutHoldingTheWindow) {
  LoginWindow& w = start();
  // The remote server of the shop, on another machine (port 3336).
  TcpForwarder link(test_db_address(), 3306, 3336);
  ASSERT_NE(link.port(), 0u);
  ShopSettings(tdb.run_dir()).set_remote_mode("真");
  set_remote_db_password("");
  const DbHandle before = tsv.databases.store_db.get();
  QSignalSpy renewed(&w, &LoginWindow::connections_renewed);

  link.stop_forwarding();
  EXPECT_LE(milliseconds_of([&] { w.keep_databases_alive(); }), 500);
  bool served = false;
  QTimer::singleShot(50, &w, [&] { served = true; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return served; }, 1000));
  EXPECT_TRUE(renewed.isEmpty());
  ASSERT_TRUE(renewed.wait(15000));
  EXPECT_EQ(tsv.databases.store_db.get(), before);

  link.resume_forwarding();
  w.keep_databases_alive();
  ASSERT_TRUE(renewed.wait(15000));
  EXPECT_NE(tsv.databases.store_db.get(), before);
  EXPECT_EQ(tsv.databases.store_db.get()->address().port, 3336u);
  EXPECT_TRUE(db_query(tsv.databases.store_db.get(), "select 1"));
}

TEST_F(LoginTest, MarqueeWrapsAroundWhenItHasLeftTheWindow) {
  LoginWindow& w = start();
  auto* marquee = control<QLabel>("透明标签1");
  EXPECT_EQ(marquee->width(), 912);
  marquee->move(-911, marquee->y());
  w.scroll_announcement();
  EXPECT_EQ(marquee->x(), -912);
  w.scroll_announcement();
  EXPECT_EQ(marquee->x(), 549);
}

TEST_F(LoginTest, ServerSwitchWritesTheModeAndRestarts) {
  start();
  auto* toggle = control<QPushButton>("图形按钮4");
  EXPECT_TRUE(toggle->isChecked());  // local mode

  box.script({answer::kNo});
  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_EQ(read_profile(ShopSettings(tdb.run_dir()).file(), "shop", "Console"), "");
  EXPECT_EQ(read_whole_text(tdb.run_dir() / "ipconfig.txt"), test_db_address());
  EXPECT_EQ(processes.exits, 0);

  // The refused click left the button released; set it back to local.
  toggle->setChecked(true);
  ShopSettings(tdb.run_dir()).set_remote_server_address("10.9.8.7");
  box.script({answer::kYes, answer::kOk});
  QTest::mouseClick(toggle, Qt::LeftButton);  // released: to remote
  EXPECT_EQ(read_profile(ShopSettings(tdb.run_dir()).file(), "shop", "Console"), "真");
  EXPECT_EQ(read_whole_text(tdb.run_dir() / "ipconfig.txt"), "10.9.8.7");
  EXPECT_EQ(box.shown.back().text, "已切换到服务器，点击确定后请勿操作，程序将自动重启！");
  EXPECT_EQ(box.shown.back().title, "信息：");
  ASSERT_EQ(processes.started.size(), 1u);
  const auto& restart = processes.started[0];
  EXPECT_EQ(restart.program, "/bin/sh");
  ASSERT_EQ(restart.arguments.size(), 3u);
  EXPECT_EQ(restart.arguments[1], "sleep 5; exec \"$0\"");
  EXPECT_EQ(restart.arguments[2], QCoreApplication::applicationFilePath().toStdString());
  EXPECT_EQ(processes.exits, 1);

  // Back to local while the server runs: no second server is started.
  box.script({answer::kYes, answer::kOk});
  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_EQ(read_profile(ShopSettings(tdb.run_dir()).file(), "shop", "Console"), "假");
  EXPECT_EQ(read_whole_text(tdb.run_dir() / "ipconfig.txt"), "127.0.0.1");
  EXPECT_EQ(box.shown.back().text, "已切换到本地存储，点击确定后请勿操作，程序将自动重启！");
  EXPECT_EQ(processes.started.size(), 2u);  // only the restart
}

// The switch writes 127.0.0.1 for the local server; another program holds
// that address's port 3306 (the foreign listener here, or whatever server of
// the machine already holds it), and our server is not running.
TEST_F(LoginTest, SwitchingToLocalWhereTheLocalPortIsTakenSaysSoAndStartsNoServer) {
  ForeignListener foreign("127.0.0.1");
  if (!foreign.listening) {
    // Taken already: it must be something that answers there.
    QTcpSocket probe;
    probe.connectToHost("127.0.0.1", 3306);
    ASSERT_TRUE(probe.waitForConnected(3000)) << "127.0.0.1:3306 is bound but does not answer";
  }
  start();
  const DbHandle connection = store_db.get();
  processes.listed.clear();  // our server is not running
  auto* toggle = control<QPushButton>("图形按钮4");
  toggle->setChecked(false);  // remote: the click switches to local
  box.shown.clear();
  box.script({answer::kYes, answer::kOk, answer::kOk});
  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_EQ(read_profile(ShopSettings(tdb.run_dir()).file(), "shop", "Console"), "假");
  EXPECT_EQ(read_whole_text(tdb.run_dir() / "ipconfig.txt"), "127.0.0.1");
  ASSERT_EQ(box.shown.size(), 3u);
  EXPECT_EQ(box.shown[0].text, "确定切换服务器吗？");
  EXPECT_EQ(box.shown[1].text,
            "本机地址 127.0.0.1 的端口 3306 已被其他数据库服务占用，本程序的数据库无法在此启动！");
  EXPECT_EQ(box.shown[1].title, "温馨提示：");
  EXPECT_EQ(box.shown[2].text, "已切换到本地存储，点击确定后请勿操作，程序将自动重启！");
  // No server is started where it cannot listen, no connection renewed
  // towards the other program; the restart follows.
  ASSERT_EQ(processes.started.size(), 1u);
  EXPECT_EQ(processes.started[0].program, "/bin/sh");
  EXPECT_EQ(processes.exits, 1);
  EXPECT_EQ(store_db.get(), connection);
}

// Runs the real program: a second start is refused once, the first goes on,
// and after the first was killed a new start works.
TEST(SingleInstance, SecondStartIsRefusedAndAKilledInstanceLeavesNoLock) {
  QTemporaryDir tmp;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TMPDIR", tmp.path());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("KASVEL_MESSAGE_BOX", "stderr");
  const QString program = KASVEL_BIN_DIR "/kasvel";

  auto lock_is_held = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path().toStdString())) {
      if (entry.path().extension() != ".lock") continue;
      int fd = ::open(entry.path().c_str(), O_RDWR | O_CLOEXEC);
      if (fd < 0) continue;
      bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
      ::close(fd);
      if (held) return true;
    }
    return false;
  };
  auto start_first = [&](QProcess& p) {
    p.setProcessEnvironment(env);
    p.start(program, {});
    ASSERT_TRUE(p.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor(lock_is_held, 10000));
  };

  QProcess first;
  start_first(first);
  QProcess second;
  second.setProcessEnvironment(env);
  second.start(program, {});
  ASSERT_TRUE(second.waitForFinished(15000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  QString said = QString::fromUtf8(second.readAllStandardError());
  EXPECT_EQ(said.count("程序已经运行，请不要重复运行！"), 1) << said.toStdString();
  EXPECT_TRUE(said.contains("友情提醒:"));
  EXPECT_EQ(first.state(), QProcess::Running);

  first.kill();
  first.waitForFinished(5000);
  EXPECT_FALSE(lock_is_held());
  QProcess third;
  start_first(third);
  third.kill();
  third.waitForFinished(5000);
}

}  // namespace
}  // namespace kasvel
