// The reminder viewer: today's reminders on its own connection (port,
// account and password from tixo.ini), the sheet with lock and unlock, a
// connection that fails said on the window, and a list read again until it
// can be, on a worker, the window up and served meanwhile.

#include "due_reminders_window.h"
#include "list_rows.h"
#include "manual_clock.h"
#include "recording_opener.h"
#include "scripted_message_box.h"
#include "shop_settings.h"
#include "sql_quote.h"
#include "tcp_forwarder.h"
#include "test_database.h"
#include "text_box.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <vector>

namespace kasvel {
namespace {

namespace fs = std::filesystem;
using test::ListRows;
using test::double_click_row;
using test::list_rows;
using test::milliseconds_of;
using test::TcpForwarder;

// The notice of a read that failed because no server answered, up to the
// error number.
constexpr const char* kUnreachable = "无法查询提醒，请稍后重试：无法连接数据库服务器（错误";
// The notice of a connect that the settings files make fail.
constexpr const char* kCheckSettings =
    "无法连接数据库，看不到今天的提醒！\n请检查 ipconfig.txt、viru.ini 和 tixo.ini。";

class DueRemindersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An account of the test's own with a password, as the shop's server
    // has one.
    static std::atomic<int> counter{0};
    user = "tixo" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    tdb.exec("CREATE USER '" + user + "'@'%' IDENTIFIED BY " + sql_text(password));
    tdb.exec("GRANT ALL ON " + tdb.store_name() + ".* TO '" + user + "'@'%'");
    write_account("[tixo]\nPort=3306\nUser=" + user + "\nPassword=" + password + "\n");
  }
  void TearDown() override { tdb.exec("DROP USER IF EXISTS '" + user + "'@'%'"); }

  void write_account(const std::string& text, unsigned mode = 0600) {
    const fs::path file = tdb.run_dir() / "tixo.ini";
    fs::remove(file);
    std::ofstream(file, std::ios::binary) << text;
    ::chmod(file.c_str(), mode);
  }

  void write_port(unsigned port) {
    write_account("[tixo]\nPort=" + std::to_string(port) + "\nUser=" + user +
                  "\nPassword=" + password + "\n");
  }

  // The window, not shown yet; it tries again after a failed read sooner than
  // the program's few seconds.
  std::unique_ptr<DueRemindersWindow> make() {
    auto w = std::make_unique<DueRemindersWindow>(
        ViewerServices{messages, opener, clock, tdb.run_dir()});
    auto* retry = w->findChild<QTimer*>("时钟1");
    EXPECT_NE(retry, nullptr);
    if (retry) retry->setInterval(100);
    return w;
  }
  // The window shown, once it lists `rows` rows.
  std::unique_ptr<DueRemindersWindow> open(std::size_t rows) {
    auto w = make();
    w->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return list_rows(*w).size() == rows; }, 10000))
        << list_rows(*w).size();
    return w;
  }
  // A port of the test address that nothing listens on.
  static unsigned free_port() { return TcpForwarder(test::test_db_address(), 3306).port(); }

  std::string remind(const std::string& start, const std::string& due, const std::string& order,
                     const std::string& state = "未联系") {
    tdb.exec("insert into tixo set tixokssj=" + sql_text(start) + ",tixojssj=" + sql_text(due) +
             ",tixodh=" + sql_text(order) + ",tixotxgl=" + sql_text(state));
    return tdb.scalar("select max(tixoid) from tixo");
  }

  static std::string text(const QWidget& w, const char* name) {
    return w.findChild<TextBox*>(QString::fromUtf8(name))->text_utf8();
  }
  // The notice the window gives when it cannot read the reminders, or ""
  // when it shows none.
  static std::string trouble(const QWidget& w) {
    auto* label = w.findChild<QLabel*>("连接提示");
    return label && label->isVisibleTo(&w) ? label->text().toStdString() : "";
  }

  test::TestDatabase tdb;
  std::string user;
  const std::string password = "shop-pass'1";
  test::ScriptedMessageBox messages;
  test::RecordingOpener opener;
  test::ManualClock clock{{2016, 8, 11, 9, 0, 0}};
};

TEST_F(DueRemindersTest, ListsTodaysRemindersOncePerOrderWithItsFirstRow) {
  const std::string a = remind("2016年8月1日", "2016年8月11日", "A100");
  remind("2016年8月1日", "2016年8月11日", "A100");
  remind("2016年8月1日", "2016年8月11日", "A100");
  remind("2016年8月1日", "2016-8-11", "B200");     // another form: never due
  remind("2016年8月1日", "2016年8月12日", "C300");  // tomorrow
  const std::string d = remind("2016年8月'1日", "2016年8月11日", "D400", "已联系");
  auto w = open(2);
  EXPECT_TRUE(w->connected());
  EXPECT_EQ(w->windowTitle().toStdString(), "定时查看窗口");
  EXPECT_EQ(text(*w, "编辑框1"), "2016年8月11日");
  EXPECT_EQ(list_rows(*w), (ListRows{{a, "2016年8月1日", "2016年8月11日", "A100", "未联系"},
                            {d, "2016年8月'1日", "2016年8月11日", "D400", "已联系"}}));
  EXPECT_EQ(trouble(*w), "");
}

// A connection that fails is said, never taken for a day without
// reminders; the settings files are named only when they are what is wrong,
// and a server that cannot be reached now is told as the till tells a
// failed read, once, however often it is tried again.
TEST_F(DueRemindersTest, AConnectionThatFailsIsSaidNamingTheSettingsOnlyWhenTheyAreWrong) {
  struct Case {
    const char* name;
    std::optional<std::string> account;  // nothing: no tixo.ini
    unsigned mode;
    std::string database;  // viru.ini's
    std::string said;      // the notice, or its start up to the error number
    bool settings_named;   // no box then: waiting does not mend it
  };
  const std::string store = tdb.store_name();
  const std::string good = "[tixo]\nPort=3306\nUser=" + user + "\nPassword=" + password + "\n";
  const std::string chmod = "tixo.ini 只能由文件所有者读写（请执行 chmod 600 tixo.ini），"
                            "没有连接数据库，看不到今天的提醒！";
  const Case kCases[] = {
      {"no server on the port",
       "[tixo]\nPort=" + std::to_string(free_port()) + "\nUser=" + user + "\nPassword=" +
           password + "\n",
       0600, store, kUnreachable, false},
      // The built-in port 3336 on the test server's address: nothing listens.
      {"no tixo.ini", std::nullopt, 0600, store, kUnreachable, false},
      {"wrong password", "[tixo]\nPort=3306\nUser=" + user + "\nPassword=wrong\n", 0600, store,
       kCheckSettings, true},
      {"no such database", good, 0600, store + "_none", kCheckSettings, true},
      {"readable by others", good, 0644, store, chmod, true},
      {"port not a number", "[tixo]\nPort=33o6\n", 0600, store, chmod, true},
  };
  remind("2016年8月1日", "2016年8月11日", "A100");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.account)
      write_account(*c.account, c.mode);
    else
      fs::remove(tdb.run_dir() / "tixo.ini");
    ShopSettings(tdb.run_dir()).set_store_database(c.database);
    messages.shown.clear();
    auto w = make();
    w->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !trouble(*w).empty(); }, 10000));
    // Tried again and again meanwhile, and said once.
    QTest::qWait(400);
    const std::string said = trouble(*w);
    EXPECT_TRUE(said.starts_with(c.said)) << said;
    if (c.settings_named) {
      EXPECT_EQ(said, c.said);
    }
    EXPECT_EQ(said.find("ipconfig.txt") != std::string::npos ||
                  said.find("tixo.ini") != std::string::npos,
              c.settings_named)
        << said;
    EXPECT_FALSE(w->connected());
    EXPECT_TRUE(list_rows(*w).empty());
    ASSERT_EQ(messages.shown.size(), c.settings_named ? 0u : 1u);
    if (!c.settings_named) {
      EXPECT_EQ(messages.shown[0].text, said);
      EXPECT_EQ(messages.shown[0].icon, Icon::Warning);
    }
  }
  ShopSettings(tdb.run_dir()).set_store_database(store);
}

// Started while the network is down (the forwarder takes the connect and
// never answers): the window is up and served before and while it waits,
// it says why it has no list, and lists today's reminders once the link is
// back, without being started again. Closing it while a try waits on the
// dead link takes a moment.
TEST_F(DueRemindersTest, StartedOnADeadLinkItIsUpAtOnceAndListsOnceTheLinkIsBack) {
  const std::string a = remind("2016年8月1日", "2016年8月11日", "A100");
  const std::string b = remind("2016年8月2日", "2016年8月11日", "B200");
  remind("2016年8月1日", "2016年8月12日", "C300");  // tomorrow
  TcpForwarder link(test::test_db_address(), 3306);
  ASSERT_NE(link.port(), 0u);
  link.stop_forwarding();
  write_port(link.port());
  auto w = make();
  QCoreApplication::processEvents();
  EXPECT_EQ(link.connections_taken(), 0);  // made, not shown: nothing waits yet
  w->show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return link.connections_taken() == 1; }, 5000));
  // The connect waits seconds on the dead link; the window is served meanwhile.
  EXPECT_LT(milliseconds_of([] { QTest::qWait(100); }), 1000);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(trouble(*w), "");
  // Closing it now ends that wait.
  EXPECT_LT(milliseconds_of([&] { w.reset(); }), 1000);

  // A server that cannot be reached, until it can: the same port then leads
  // to the server.
  const unsigned port = free_port();
  write_port(port);
  w = make();
  w->show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !trouble(*w).empty(); }, 10000));
  const std::string said = trouble(*w);
  EXPECT_TRUE(said.starts_with(kUnreachable)) << said;
  QTest::qWait(400);
  EXPECT_TRUE(list_rows(*w).empty());
  TcpForwarder back(test::test_db_address(), 3306, port);
  ASSERT_EQ(back.port(), port);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !list_rows(*w).empty(); }, 3000));
  EXPECT_EQ(list_rows(*w), (ListRows{{a, "2016年8月1日", "2016年8月11日", "A100", "未联系"},
                                     {b, "2016年8月2日", "2016年8月11日", "B200", "未联系"}}));
  EXPECT_EQ(trouble(*w), "");
  EXPECT_TRUE(w->connected());
  // Told once, though tried many times.
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, said);
}

// A read that fails is told as the till tells one, and the window keeps
// saying so once the box is gone.
TEST_F(DueRemindersTest, AQueryThatFailsKeepsTheListSaysSoAndIsTriedAgain) {
  remind("2016年8月1日", "2016年8月11日", "A100");
  auto w = open(1);
  const ListRows shown = list_rows(*w);
  tdb.exec("rename table tixo to tixo_gone");
  w->load_due_reminders();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !trouble(*w).empty(); }, 5000));
  EXPECT_TRUE(trouble(*w).starts_with("无法查询提醒，请稍后重试：")) << trouble(*w);
  EXPECT_EQ(list_rows(*w), shown);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, trouble(*w));
  EXPECT_EQ(messages.shown[0].icon, Icon::Warning);
  // Read again on its own once the table is back, and said no more.
  tdb.exec("insert into tixo_gone set tixokssj='2016年8月2日',tixojssj='2016年8月11日',"
           "tixodh='B200',tixotxgl='未联系'");
  tdb.exec("rename table tixo_gone to tixo");
  EXPECT_TRUE(QTest::qWaitFor([&] { return trouble(*w).empty(); }, 5000));
  EXPECT_EQ(list_rows(*w).size(), 2u);
  EXPECT_EQ(messages.shown.size(), 1u);
}

// "编辑框1" only shows the day: a list read again (after a lock) is of the
// window's day whatever the box holds.
TEST_F(DueRemindersTest, TheListIsReadForTheWindowsDayNotForItsBox) {
  remind("2016年8月1日", "2016年8月11日", "A100");
  remind("2016年8月1日", "2016年8月12日", "C300");
  auto w = open(1);
  remind("2016年8月2日", "2016年8月11日", "E500");
  w->findChild<TextBox*>("编辑框1")->set_text("2016年8月12日");
  w->load_due_reminders();
  EXPECT_TRUE(QTest::qWaitFor([&] { return list_rows(*w).size() == 2; }, 5000));
  const ListRows rows = list_rows(*w);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][3], "A100");
  EXPECT_EQ(rows[1][3], "E500");
}

TEST_F(DueRemindersTest, ADoubleClickBesideTheRowsWarnsAndOpensNothing) {
  remind("2016年8月1日", "2016年8月11日", "A100");
  auto w = open(1);
  double_click_row(*w, -1);
  EXPECT_TRUE(opener.opened.empty());
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "对不起，您没有选择有效数据，请选择有效数据！");
  EXPECT_EQ(messages.shown[0].title, "信息：");
}

TEST_F(DueRemindersTest, TheSheetShowsTheOrderAndALockReloadsTodaysList) {
  struct Case {
    const char* name;
    bool deleted;  // the row is deleted while the sheet is open
    std::string message;
    std::string listed_state;  // in the list afterwards
  };
  const Case kCases[] = {
      {"lock", false, "锁定成功！", "已联系"},
      {"row deleted meanwhile", true, "锁定失败！", "未联系"},
  };
  tdb.exec("insert into xzhy set hykh6='8001',hyxm6='王芳',hydh6='13900001111',lxdz6='北京路1号'");
  tdb.exec("insert into xsdh set xsdh7='A100',spmc7='可乐',sl7='2',hykh7='8001',hyxm7='王芳'");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    tdb.exec("delete from tixo");
    const std::string id = remind("2016年8月1日", "2016年8月11日", "A100");
    auto w = open(1);
    messages.shown.clear();
    messages.script({answer::kYes});
    std::map<std::string, std::string> sheet;
    ListRows behind;
    opener.on_open = [&](QDialog& d) {
      sheet["object"] = d.objectName().toStdString();
      sheet["caption"] = d.windowTitle().toStdString();
      for (const char* name : {"编辑框4", "编辑框3", "编辑框6", "编辑框7", "编辑框8", "编辑框9"})
        sheet[name] = text(d, name);
      if (c.deleted) {
        const DbWindowWaitWatch watching = db_set_window_wait_watch(nullptr);
        tdb.exec("delete from tixo where tixoid=" + id);
        db_set_window_wait_watch(watching);
      }
      d.findChild<QCheckBox*>("选择框1")->setChecked(true);
      d.findChild<QPushButton*>("图形按钮1")->click();
      // A lock reads the list again, on the worker.
      EXPECT_TRUE(QTest::qWaitFor(
          [&] {
            const ListRows rows = list_rows(*w);
            return !rows.empty() && rows[0][4] == c.listed_state;
          },
          5000));
      behind = list_rows(*w);
    };
    // The sheet's reads and its lock wait on the network serving the
    // windows.
    int waits = 0, unserved = 0;
    db_set_window_wait_watch([&](bool serving) {
      ++waits;
      if (!serving) ++unserved;
    });
    double_click_row(*w, 0);
    db_set_window_wait_watch(nullptr);
    EXPECT_GT(waits, 0);
    EXPECT_EQ(unserved, 0);
    EXPECT_EQ(sheet["object"], "DueReminderDetailWindow");
    EXPECT_EQ(sheet["caption"], "提醒单详情");
    EXPECT_EQ(sheet["编辑框4"], id);
    EXPECT_EQ(sheet["编辑框3"], "A100");
    EXPECT_EQ(sheet["编辑框6"], "王芳");
    EXPECT_EQ(sheet["编辑框9"], "8001");
    EXPECT_EQ(sheet["编辑框7"], "13900001111");
    EXPECT_EQ(sheet["编辑框8"], "北京路1号");
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "您确定锁定[王芳]提醒单吗？");
    EXPECT_EQ(messages.shown[1].text, c.message);
    EXPECT_EQ(messages.shown[1].title, "温馨提示：");
    ASSERT_EQ(behind.size(), 1u);
    EXPECT_EQ(behind[0][4], c.listed_state);
  }
}

}  // namespace
}  // namespace kasvel
