// The reminder viewer: today's reminders on its own connection (port,
// account and password from tixo.ini), the sheet with lock and unlock, and a
// connection that fails said on the window.

#include "due_reminders_window.h"
#include "list_rows.h"
#include "manual_clock.h"
#include "recording_opener.h"
#include "scripted_message_box.h"
#include "sql_quote.h"
#include "test_database.h"
#include "text_box.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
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

  std::unique_ptr<DueRemindersWindow> open() {
    auto w = std::make_unique<DueRemindersWindow>(
        ViewerServices{messages, opener, clock, tdb.run_dir()});
    w->show();
    return w;
  }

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
  auto w = open();
  EXPECT_TRUE(w->connected());
  EXPECT_EQ(w->windowTitle().toStdString(), "定时查看窗口");
  EXPECT_EQ(text(*w, "编辑框1"), "2016年8月11日");
  EXPECT_EQ(list_rows(*w), (ListRows{{a, "2016年8月1日", "2016年8月11日", "A100", "未联系"},
                            {d, "2016年8月'1日", "2016年8月11日", "D400", "已联系"}}));
  EXPECT_EQ(trouble(*w), "");
}

TEST_F(DueRemindersTest, AConnectionThatFailsIsSaidNotTakenForAnEmptyDay) {
  struct Case {
    const char* name;
    std::optional<std::string> account;  // nothing: no tixo.ini
    unsigned mode;
    const char* said;  // part of the notice
  };
  const std::string good = "[tixo]\nPort=3306\nUser=" + user + "\nPassword=" + password + "\n";
  const Case kCases[] = {
      {"wrong port", "[tixo]\nPort=3399\nUser=" + user + "\nPassword=" + password + "\n", 0600,
       "无法连接数据库"},
      {"wrong password", "[tixo]\nPort=3306\nUser=" + user + "\nPassword=wrong\n", 0600,
       "无法连接数据库"},
      // The built-in port 3336 on the test server's address: nothing listens.
      {"no tixo.ini", std::nullopt, 0600, "无法连接数据库"},
      {"readable by others", good, 0644, "chmod 600 tixo.ini"},
      {"port not a number", "[tixo]\nPort=33o6\n", 0600, "chmod 600 tixo.ini"},
  };
  remind("2016年8月1日", "2016年8月11日", "A100");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.account)
      write_account(*c.account, c.mode);
    else
      fs::remove(tdb.run_dir() / "tixo.ini");
    auto w = open();
    EXPECT_FALSE(w->connected());
    EXPECT_TRUE(list_rows(*w).empty());
    EXPECT_NE(trouble(*w).find(c.said), std::string::npos) << trouble(*w);
  }
}

// A read that fails is told as the till tells one, and the window keeps
// saying so once the box is gone.
TEST_F(DueRemindersTest, AQueryThatFailsKeepsTheListAndSaysSo) {
  const std::string a = remind("2016年8月1日", "2016年8月11日", "A100");
  auto w = open();
  ASSERT_EQ(list_rows(*w).size(), 1u);
  tdb.exec("rename table tixo to tixo_gone");
  w->load_due_reminders();
  EXPECT_EQ(list_rows(*w).size(), 1u);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(messages.shown[0].text.starts_with("无法查询提醒，请稍后重试："))
      << messages.shown[0].text;
  EXPECT_EQ(messages.shown[0].icon, Icon::Warning);
  EXPECT_NE(trouble(*w).find("读取今天的提醒失败"), std::string::npos);
  tdb.exec("rename table tixo_gone to tixo");
  w->load_due_reminders();
  EXPECT_EQ(trouble(*w), "");
}

// "编辑框1" only shows the day: a list read again (after a lock) is of the
// window's day whatever the box holds.
TEST_F(DueRemindersTest, TheListIsReadForTheWindowsDayNotForItsBox) {
  remind("2016年8月1日", "2016年8月11日", "A100");
  remind("2016年8月1日", "2016年8月12日", "C300");
  auto w = open();
  w->findChild<TextBox*>("编辑框1")->set_text("2016年8月12日");
  w->load_due_reminders();
  const ListRows rows = list_rows(*w);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][3], "A100");
}

TEST_F(DueRemindersTest, ADoubleClickBesideTheRowsWarnsAndOpensNothing) {
  remind("2016年8月1日", "2016年8月11日", "A100");
  auto w = open();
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
    auto w = open();
    messages.shown.clear();
    messages.script({answer::kYes});
    std::map<std::string, std::string> sheet;
    ListRows behind;
    opener.on_open = [&](QDialog& d) {
      sheet["object"] = d.objectName().toStdString();
      sheet["caption"] = d.windowTitle().toStdString();
      for (const char* name : {"编辑框4", "编辑框3", "编辑框6", "编辑框7", "编辑框8", "编辑框9"})
        sheet[name] = text(d, name);
      if (c.deleted) tdb.exec("delete from tixo where tixoid=" + id);
      d.findChild<QCheckBox*>("选择框1")->setChecked(true);
      d.findChild<QPushButton*>("图形按钮1")->click();
      behind = list_rows(*w);
    };
    double_click_row(*w, 0);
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
