/*
 * Tests MemberManagerWindow against a live store database. The fixture inserts members straight
 * into xzhy and opens the window. Tests drive it through named widgets: the list, the search box
 * and mode combo, the edit panel, the buttons and the context menu 菜单. Each test checks the list,
 * the panel, the stored rows and the messages and toasts tsv records. tsv.messages.script sets the
 * answers that the next questions receive.
 */
#include "member_manager_window.h"
#include "member_window_fixture.h"
#include "member_windows.h"
#include "people_window_names.h"
#include "python_workbooks.h"
#include "tcp_forwarder.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <memory>

namespace kasvel {
namespace {

using namespace test;

class MemberManagerWindowTest : public MemberWindowFixture {
 protected:
  std::unique_ptr<MemberManagerWindow> open() {
    auto w = std::make_unique<MemberManagerWindow>(tsv.services);
    show_and_read(*w);
    return w;
  }
  // Inserts one member with a fixed phone, ID and address and returns the largest xzhyid6, which
  // the tests take as the new member's id.
  std::string member(const std::string& card, const std::string& name, const std::string& cls,
                     const std::string& balance = "50", const std::string& points = "7") {
    tdb.exec("insert into xzhy set hykh6=" + sql_text(card) + ",hyxm6=" + sql_text(name) +
             ",hyfl6=" + sql_text(cls) + ",hydh6='139',ye6=" + sql_text(balance) +
             ",jf6=" + sql_text(points) + ",hysr6='110101',lxdz6='北京路1号'");
    return tdb.scalar("select max(xzhyid6) from xzhy");
  }
  static QTreeWidget* list(const QWidget& w) { return find<QTreeWidget>(w, "超级列表框1"); }
  // The card column of every row, in order.
  static std::vector<std::string> cards(const QWidget& w) {
    std::vector<std::string> out;
    for (int i = 0; i < list(w)->topLevelItemCount(); ++i)
      out.push_back(list(w)->topLevelItem(i)->text(1).toStdString());
    return out;
  }
  // Double-clicks the list row `r`, as the administrator does.
  static void load_row(MemberManagerWindow& w, int r) {
    // The row is made current before the double-click signal, so the window sees it selected as
    // with a real double-click.
    QTreeWidgetItem* item = list(w)->topLevelItem(r);
    list(w)->setCurrentItem(item);
    emit list(w)->itemDoubleClicked(item, 1);
  }
  static void tick(const QWidget& w, int r) { list(w)->topLevelItem(r)->setCheckState(0, Qt::Checked); }
  // Triggers a context-menu action by its text without showing the menu.
  static void menu(const QWidget& w, const char* item) {
    find<QAction>(*find<QMenu>(w, "菜单"), item)->trigger();
  }
  // Sets the search mode, types the text and clicks 图形按钮6.
  static void search(MemberManagerWindow& w, const char* mode, const std::string& text) {
    find<QComboBox>(w, "组合框1")->setCurrentText(QString::fromUtf8(mode));
    box(w, "编辑框1")->set_text(text);
    click(w, "图形按钮6");
  }
  std::string count() { return tdb.scalar("select count(*) from xzhy"); }
};

// Checks the nine column titles and widths, a running number from 1 in column 0, and rows in
// insertion order. It also checks unticked checkboxes, the finished status text, the shown
// buttons, the enabled class combo and 编辑框5 at "0".
TEST_F(MemberManagerWindowTest, ListsEveryMemberWithARunningNumber) {
  member("8001", "王芳", "金卡", "50", "7");
  member("8002", "李四", "银卡", "60.5", "0");
  auto w = open();
  EXPECT_EQ(w->windowTitle().toStdString(), "好邻居   会员管理");
  QTreeWidget* l = list(*w);
  const std::pair<const char*, int> columns[] = {
      {"序列", 60},    {"卡号", 150}, {"姓名", 80},    {"会员分类", 100}, {"会员电话", 130},
      {"余额", 80},    {"积分", 80},  {"身份证", 200}, {"联系地址", 200}};
  ASSERT_EQ(l->columnCount(), 9);
  for (int k = 0; k < 9; ++k) {
    EXPECT_EQ(l->headerItem()->text(k).toStdString(), columns[k].first);
    EXPECT_EQ(l->header()->sectionSize(k), columns[k].second);
  }
  ASSERT_EQ(l->topLevelItemCount(), 2);
  std::vector<std::string> second;
  for (int k = 0; k < 9; ++k) second.push_back(l->topLevelItem(1)->text(k).toStdString());
  EXPECT_EQ(second, (std::vector<std::string>{"2", "8002", "李四", "银卡", "139", "60.5", "0",
                                               "110101", "北京路1号"}));
  EXPECT_EQ(l->topLevelItem(0)->checkState(0), Qt::Unchecked);
  EXPECT_EQ(find<QLabel>(*w, "透明标签1")->text().toStdString(), "已经获取完成，执行成功！");
  for (const char* name : {"图形按钮2", "图形按钮4", "图形按钮6"})
    EXPECT_FALSE(find<QPushButton>(*w, name)->isHidden()) << name;
  EXPECT_TRUE(find<QComboBox>(*w, "组合框2")->isEnabled());
  EXPECT_EQ(text(*w, "编辑框5"), "0");
}

// The whole list is read on a connection of its own, apart from the window
// thread: while its statement waits (the members' table locked by another
// session) the window thread's connection answers at once and carries none
// of it, the window's timers run, and the rows come once the table is free.
TEST_F(MemberManagerWindowTest, TheListIsReadApartWhileTheWindowThreadsConnectionStaysFree) {
  member("8001", "王芳", "金卡");
  member("8002", "李四", "银卡");
  const DbHandle store = tsv.databases.store_db;
  const DbHandle locker = tdb.connect_store();
  // A write lock from another session makes any select on xzhy wait, including the list's read.
  ASSERT_TRUE(db_run(locker, "lock tables xzhy write").ok);
  bool waited = false;  // the list's statement was seen waiting for the table
  std::string answered;  // what the window thread's connection answered meanwhile
  std::uint64_t asked = 0;  // the statements that question took
  QElapsedTimer clock;
  clock.start();
  QTimer watch;
  watch.setInterval(20);
  // Every 20 ms this looks for exactly one other connection waiting on a table lock with a select
  // on xzhy.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    waited = tdb.scalar("select count(*) from information_schema.processlist where "
                        "id <> connection_id() and info like 'select%xzhy%' and "
                        "state like 'Waiting for table%'") == "1";
    // Given up after a generous while, so that a list that never reads
    // apart fails rather than waits.
    if (!waited && clock.elapsed() < 10000) return;
    watch.stop();
    {
      // Bounded: a connection held by the list's read would otherwise be
      // waited for as long as the table stays locked.
      using namespace std::chrono_literals;
      const DbTimeLimit bounded{DbTimeLimits{5s, 5s, 2s}};
      const auto before = store->statements_sent();
      db_read_field(db_query(store, "select 'free' as f"), "f", answered);
      // Statements the question took; the final check uses this to show the window's connection
      // sent nothing else.
      asked = store->statements_sent() - before;
    }
    // Unlocking lets the waiting list read finish, so open() can return.
    db_run(locker, "unlock tables");
  });
  watch.start();
  const auto sent_before = store->statements_sent();
  auto w = open();
  watch.stop();
  db_run(locker, "unlock tables");
  EXPECT_TRUE(waited);
  EXPECT_EQ(answered, "free");
  // The window thread's connection sent only the question, so the list was read on another
  // connection.
  EXPECT_EQ(store->statements_sent(), sent_before + asked);  // the question alone
  EXPECT_EQ(cards(*w), (std::vector<std::string>{"8001", "8002"}));
  EXPECT_EQ(find<QLabel>(*w, "透明标签1")->text().toStdString(), "已经获取完成，执行成功！");
}

// Opened while the database does not answer: the failure is told, and the
// search, save and delete are there all the same, for when it answers again.
TEST_F(MemberManagerWindowTest, OpenedOnADeadDatabaseItSearchesSavesAndDeletesOnceItIsBack) {
  const std::string first = member("8001", "王芳", "金卡");
  member("8002", "李四", "金卡");
  member("9001", "张三", "金卡");
  // The window opens on a connection whose server is gone.
  tsv.databases.store_db.replace(connection_whose_server_is_gone(tdb.store_name()));
  std::unique_ptr<MemberManagerWindow> w;
  {
    // The server is gone either way: a moment's wait for it is enough.
    using namespace std::chrono_literals;
    const DbTimeLimit quick{DbTimeLimits{0ms, 0ms, 300ms}};
    w = open();
  }
  // A single message reports the failed query, the list stays empty and the status does not claim
  // success.
  ASSERT_EQ(tsv.messages.shown.size(), 1u);
  EXPECT_TRUE(tsv.messages.shown[0].text.starts_with("无法查询会员，请稍后重试："));
  EXPECT_TRUE(cards(*w).empty());
  EXPECT_NE(find<QLabel>(*w, "透明标签1")->text().toStdString(), "已经获取完成，执行成功！");
  for (const char* name : {"图形按钮6", "图形按钮2", "图形按钮4"})
    EXPECT_FALSE(find<QPushButton>(*w, name)->isHidden()) << name;
  EXPECT_TRUE(find<QComboBox>(*w, "组合框2")->isEnabled());

  // A working connection comes back, and the same window searches, saves and deletes without being
  // reopened.
  tsv.databases.store_db.replace(tdb.connect_store());
  box(*w, "编辑框1")->set_text("800");
  // Return in the search box searches like the button; "800" finds 8001 and 8002 but not 9001.
  QTest::keyClick(box(*w, "编辑框1"), Qt::Key_Return);
  EXPECT_EQ(cards(*w), (std::vector<std::string>{"8001", "8002"}));
  search(*w, "姓名查找", "");
  EXPECT_EQ(cards(*w), (std::vector<std::string>{"8001", "8002", "9001"}));
  load_row(*w, 0);
  box(*w, "编辑框3")->set_text("王芳芳");
  click(*w, "图形按钮2");
  EXPECT_EQ(tsv.toast.last_text(), "修改成功！");
  EXPECT_EQ(tdb.scalar("select hyxm6 from xzhy where xzhyid6=" + first), "王芳芳");
  load_row(*w, 0);
  tsv.messages.script({answer::kYes});
  click(*w, "图形按钮4");
  EXPECT_EQ(tsv.toast.last_text(), "恭喜！删除成功！");
  EXPECT_EQ(cards(*w), (std::vector<std::string>{"8002", "9001"}));
}

// A search matches the typed text anywhere in the card or name. "00" finds 8001 and 9001, % and _
// match only themselves, and a quoted SQL fragment matches nothing. Every search writes its count
// into the status label twice.
TEST_F(MemberManagerWindowTest, SearchesForAPartOfTheCardOrTheName) {
  member("8001", "王芳", "金卡");
  member("9001", "李芳芳", "金卡");
  member("80%1", "百分", "金卡");
  member("8_02", "下划", "金卡");
  auto w = open();
  struct Case {
    const char* mode;
    const char* text;
    std::vector<std::string> cards;
  };
  const Case cases[] = {
      {"卡号查找", "00", {"8001", "9001"}},
      {"卡号查找", "%", {"80%1"}},  // typed pattern characters match only themselves
      {"卡号查找", "_", {"8_02"}},
      {"卡号查找", "x' or '1'='1", {}},
      {"姓名查找", "芳", {"8001", "9001"}},
      {"姓名查找", "", {"8001", "9001", "80%1", "8_02"}},
      {"卡号查找", "", {"8001", "9001", "80%1", "8_02"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.text);
    search(*w, c.mode, c.text);
    EXPECT_EQ(cards(*w), c.cards);
    const std::string n = std::to_string(c.cards.size());
    EXPECT_EQ(find<QLabel>(*w, "透明标签1")->text().toStdString(),
              "正在获取全部会员，请耐心等待......共：" + n + "条数据，已获取：" + n + "条数据");
  }
}

TEST_F(MemberManagerWindowTest, LoadsTheClickedMemberByIdWithExactlyTheirClass) {
  tdb.exec("insert into hyfl set flmc5='金卡会员', hyzk5='0.9'");
  tdb.exec("insert into hyfl set flmc5='金卡', hyzk5='0.8'");
  tdb.exec("insert into hyfl set flmc5='金卡', hyzk5='0.5'");  // a later class of the same name
  const std::string first = member("8001", "王芳", "金卡");
  const std::string second = member("8001", "王芳二", "金卡会员", "60", "8");
  const std::string third = member("8003", "张三", "金");  // a class that has no row
  member("8004", "李四", "");
  auto w = open();
  struct Case {
    int row;
    const char* id_of;
    const char* name;
    const char* shown_class;
    const char* factor;
  };
  const std::string ids[] = {first, second, third};
  // Row 1 is the second member with card 8001, so loading goes by id, not card. 金卡 shows 0.8, the
  // earlier of its two class rows. 金 matches no class exactly, so no factor shows, and an empty
  // class shows empty.
  const Case cases[] = {
      {1, "second", "王芳二", "金卡会员", "0.9折"},  // the second of one card
      {0, "first", "王芳", "金卡", "0.8折"},
      {2, "third", "张三", "金", ""},
      {3, "", "李四", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load_row(*w, c.row);
    EXPECT_EQ(text(*w, "编辑框3"), c.name);
    EXPECT_EQ(find<QComboBox>(*w, "组合框2")->currentText().toStdString(), c.shown_class);
    EXPECT_EQ(text(*w, "编辑框8"), c.factor);
  }
  load_row(*w, 1);
  EXPECT_EQ(text(*w, "会员ID"), second);
  EXPECT_EQ(text(*w, "编辑框2"), "8001");
  EXPECT_EQ(text(*w, "编辑框5"), "60");
  EXPECT_EQ(text(*w, "编辑框6"), "8");
  // The window's loaded id is the second member's, matching 会员ID.
  EXPECT_EQ(w->loaded_member_id(), second);
  // Choosing another class shows its factor.
  find<QComboBox>(*w, "组合框2")->setCurrentText("金卡");
  EXPECT_EQ(text(*w, "编辑框8"), "0.8折");
  // A member deleted since the list was filled empties the panel.
  tdb.exec("delete from xzhy where xzhyid6=" + first);
  load_row(*w, 0);
  EXPECT_EQ(text(*w, "会员ID"), "");
  EXPECT_EQ(text(*w, "编辑框2"), "");
}

// A save writes card, name, class and address from the panel but keeps the balance and points
// stored now (20 and 30). A quote in the address is stored as typed. The other member with the
// same card is untouched. Afterwards the panel and class combo are emptied, the list is refreshed
// and focus goes to the search box.
TEST_F(MemberManagerWindowTest, SavesWhatWasChangedAndNeverTheBalanceOrPoints) {
  tdb.exec("insert into hyfl set flmc5='金卡', hyzk5='0.8'");
  tdb.exec("insert into hyfl set flmc5='银卡', hyzk5='0.9'");
  const std::string id = member("8001", "王芳", "金卡", "50", "7");
  const std::string other = member("8001", "王芳二", "金卡", "60", "8");
  auto w = open();
  load_row(*w, 0);
  // A sale and a recharge elsewhere after the panel was filled.
  tdb.exec("update xzhy set ye6='20', jf6='30' where xzhyid6=" + id);
  box(*w, "编辑框2")->set_text("8009");
  box(*w, "编辑框3")->set_text("王芳芳");
  box(*w, "编辑框9")->set_text("O'Neil 路");
  find<QComboBox>(*w, "组合框2")->setCurrentText("银卡");
  click(*w, "图形按钮2");
  EXPECT_EQ(tsv.messages.last_text(), "是否修改会员信息？");
  EXPECT_EQ(tsv.toast.last_text(), "修改成功！");
  EXPECT_EQ(tdb.scalar("select concat_ws('|', hykh6, hyfl6, hyxm6, hydh6, ye6, jf6, hysr6, lxdz6) "
                       "from xzhy where xzhyid6=" + id),
            "8009|银卡|王芳芳|139|20|30|110101|O'Neil 路");
  EXPECT_EQ(tdb.scalar("select concat(hyxm6, hykh6) from xzhy where xzhyid6=" + other), "王芳二8001");
  // The panel is emptied and the list shows what is stored now.
  EXPECT_EQ(text(*w, "编辑框2"), "");
  EXPECT_EQ(text(*w, "会员ID"), "");
  EXPECT_EQ(find<QComboBox>(*w, "组合框2")->count(), 0);
  EXPECT_EQ(cards(*w), (std::vector<std::string>{"8009", "8001"}));
  EXPECT_EQ(w->focusWidget(), box(*w, "编辑框1"));

  struct Case {
    const char* what;
    std::function<void()> before;
    const char* toast;
  };
  // Three ways nothing is saved: nothing loaded, the question answered No, or the member deleted
  // after loading; an empty toast means none was shown.
  const Case cases[] = {
      {"nothing loaded", [] {}, "无数据，请双击左侧会员后再进行操作！"},
      {"answered no", [&] { load_row(*w, 0); tsv.messages.script({answer::kNo}); }, ""},
      {"deleted meanwhile",
       [&] {
         load_row(*w, 1);
         tdb.exec("delete from xzhy where xzhyid6=" + other);
       },
       "修改失败！该会员已不存在！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset so last_text reads "" when a case shows no toast.
    tsv.toast.texts = {""};
    c.before();
    box(*w, "编辑框3")->set_text("改名");
    click(*w, "图形按钮2");
    EXPECT_EQ(tsv.toast.last_text(), c.toast);
    EXPECT_EQ(tdb.scalar("select count(*) from xzhy where hyxm6='改名'"), "0");
  }
}

// A delete removes the loaded member by id alone. Nothing loaded, a member already gone, No as the
// answer, or no selected row each leave the table as it is.
TEST_F(MemberManagerWindowTest, DeletesTheLoadedMemberByIdOnly) {
  const std::string first = member("8001", "王芳", "金卡");
  const std::string second = member("8001", "王芳二", "金卡");
  member("8003", "张三", "金卡");
  auto w = open();
  // Each deletion is confirmed; Enter alone would answer No.
  tsv.messages.on_ask = [&](const ScriptedMessageBox::Shown& box) {
    EXPECT_EQ(box.default_answer, answer::kNo);
    tsv.messages.script({answer::kYes});
  };
  // Nothing loaded: nothing is sent, whatever row is selected.
  list(*w)->setCurrentItem(list(*w)->topLevelItem(0));
  click(*w, "图形按钮4");
  EXPECT_EQ(tsv.toast.last_text(), "抱歉！删除失败！");
  EXPECT_EQ(count(), "3");
  // The loaded member goes, although another row with their card is selected.
  load_row(*w, 1);
  list(*w)->setCurrentItem(list(*w)->topLevelItem(0));
  click(*w, "图形按钮4");
  EXPECT_EQ(tsv.messages.last_text(), "您确定要删除这条信息吗？");
  EXPECT_EQ(tsv.toast.last_text(), "恭喜！删除成功！");
  EXPECT_EQ(tdb.scalar("select group_concat(xzhyid6) from xzhy where hykh6='8001'"), first);
  EXPECT_EQ(cards(*w), (std::vector<std::string>{"8001", "8003"}));
  EXPECT_EQ(text(*w, "会员ID"), "");
  // Deleted elsewhere meanwhile: no row deleted is a failure.
  load_row(*w, 0);
  tdb.exec("delete from xzhy where xzhyid6=" + first);
  click(*w, "图形按钮4");
  EXPECT_EQ(tsv.toast.last_text(), "抱歉！删除失败！");
  // Answered No, or no row selected: nothing happens.
  load_row(*w, 1);
  // With the handler cleared, no Yes is scripted and the delete of 8003 is declined.
  tsv.messages.on_ask = nullptr;
  click(*w, "图形按钮4");
  tsv.messages.script({answer::kYes});
  // Yes is scripted and 8003 still loaded, but with no row selected nothing is sent; 8003 stays as
  // the last member.
  list(*w)->clearSelection();
  click(*w, "图形按钮4");
  EXPECT_EQ(count(), "1");
  (void)second;
}

// "会员ID" only shows the loaded member's id: whatever is written into it,
// a save or a delete goes to the member loaded.
TEST_F(MemberManagerWindowTest, ARowIsItsMemberWhateverItsRunningNumberShows) {
  const std::string first = member("8001", "王芳", "金卡");
  const std::string second = member("8002", "李四", "金卡");
  auto w = open();
  // The running numbers are overwritten, so loading cannot go by what column 0 shows.
  list(*w)->topLevelItem(0)->setText(0, "2");
  list(*w)->topLevelItem(1)->setText(0, "");
  load_row(*w, 0);
  EXPECT_EQ(w->loaded_member_id(), first);
  EXPECT_EQ(text(*w, "编辑框3"), "王芳");
  load_row(*w, 1);
  EXPECT_EQ(w->loaded_member_id(), second);
  // The ticked row's member is the one deleted.
  tick(*w, 0);
  // Two Yes answers for the two questions a batch delete asks; the ticked first member goes
  // although the second is loaded.
  tsv.messages.script({answer::kYes, answer::kYes});
  menu(*w, "批量删除选中会员");
  EXPECT_EQ(tdb.scalar("select group_concat(hyxm6) from xzhy"), "李四");
}

TEST_F(MemberManagerWindowTest, TheHiddenIdBoxIsNeverReadBack) {
  struct Action {
    const char* what;
    std::function<void(MemberManagerWindow&)> act;
    const char* toast;
    const char* loaded_after;  // the loaded member's name, "" once deleted
  };
  const Action kActions[] = {
      {"save",
       [](MemberManagerWindow& w) {
         box(w, "编辑框3")->set_text("改名");
         click(w, "图形按钮2");
       },
       "修改成功！", "改名"},
      {"delete",
       [this](MemberManagerWindow& w) {
         tsv.messages.script({answer::kYes});
         click(w, "图形按钮4");
       },
       "恭喜！删除成功！", ""},
  };
  // Each action runs once with another member's id written into 会员ID and once with it emptied.
  for (const bool other_id : {true, false}) {
    for (const Action& a : kActions) {
      SCOPED_TRACE(std::string(a.what) + (other_id ? ", another id written" : ", emptied"));
      // A fresh table and window per pass, so ids and the panel start clean.
      tdb.exec("delete from xzhy");
      const std::string loaded = member("8001", "王芳", "金卡");
      const std::string other = member("8002", "李四", "金卡");
      auto w = open();
      load_row(*w, 0);
      box(*w, "会员ID")->set_text(other_id ? other : std::string());
      a.act(*w);
      EXPECT_EQ(tsv.toast.last_text(), a.toast);
      EXPECT_EQ(tdb.scalar("select hyxm6 from xzhy where xzhyid6=" + loaded), a.loaded_after);
      EXPECT_EQ(tdb.scalar("select hyxm6 from xzhy where xzhyid6=" + other), "李四");
    }
  }
}

TEST_F(MemberManagerWindowTest, BatchDeleteAsksTwiceAndReportsWhatFailed) {
  for (const char* card : {"8001", "8002", "9001", "9002"}) member(card, "会员", "金卡");
  auto w = open();
  // Ticks from the menu.
  menu(*w, "反选");
  menu(*w, "反选");
  tick(*w, 1);
  menu(*w, "反选");
  std::vector<Qt::CheckState> ticks;
  for (int i = 0; i < 4; ++i) ticks.push_back(list(*w)->topLevelItem(i)->checkState(0));
  EXPECT_EQ(ticks, (std::vector<Qt::CheckState>{Qt::Checked, Qt::Unchecked, Qt::Checked, Qt::Checked}));
  menu(*w, "取消");
  menu(*w, "批量删除选中会员");
  EXPECT_EQ(tsv.toast.last_text(), "请先勾选要删除的会员！");
  EXPECT_TRUE(tsv.messages.shown.empty());

  // After a search: exactly the ticked members found. One of them is gone
  // meanwhile, and the loaded one is among them.
  search(*w, "卡号查找", "900");
  menu(*w, "全选");
  load_row(*w, 0);
  tdb.exec("delete from xzhy where hykh6='9002'");
  tsv.messages.script({answer::kYes, answer::kYes});
  menu(*w, "批量删除选中会员");
  ASSERT_EQ(tsv.messages.shown.size(), 2u);
  EXPECT_EQ(tsv.messages.shown[0].text, "确定将选择的会员删除吗？");
  EXPECT_EQ(tsv.messages.shown[1].text, "再次确认下，误操作自行承担后果！不删除请取消！");
  EXPECT_EQ(tsv.toast.last_text(), "有1个会员删除失败！");
  EXPECT_EQ(cards(*w), (std::vector<std::string>{"8001", "8002"}));
  EXPECT_EQ(text(*w, "会员ID"), "");

  // At 0 the first question gets No; at 1 a Yes then No; either way only the questions up to the
  // No are asked and both members remain.
  for (int no_at : {0, 1}) {
    SCOPED_TRACE(no_at);
    tsv.messages.shown.clear();
    menu(*w, "全选");
    // Enter alone answers No to both.
    if (no_at == 1) tsv.messages.script({answer::kYes});
    menu(*w, "批量删除选中会员");
    EXPECT_EQ(tsv.messages.shown.size(), static_cast<std::size_t>(no_at + 1));
    EXPECT_EQ(count(), "2");
  }
  // Two Yes answers delete all ticked members and leave the list empty.
  menu(*w, "全选");
  tsv.messages.script({answer::kYes, answer::kYes});
  menu(*w, "批量删除选中会员");
  EXPECT_EQ(tsv.toast.last_text(), "批量删除会员成功！");
  EXPECT_EQ(count(), "0");
  EXPECT_EQ(list(*w)->topLevelItemCount(), 0);
}

// The export writes the shown rows (007 and 8002 after searching "00") under the title row. Every
// cell has text format "@" and keeps its text, so 007 and 50.50 survive as typed. The saved file
// is then opened, and a cancelled save dialog does nothing.
TEST_F(MemberManagerWindowTest, ExportsTheListAsItShows) {
  member("007", "王芳", "金卡", "50.50", "7");
  member("8002", "李四", "银卡");
  auto w = open();
  search(*w, "卡号查找", "00");
  QTemporaryDir dir;
  const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "会员.xlsx";
  tsv.files.answers.push_back(file.string());
  click(*w, "图形按钮1");
  EXPECT_EQ(tsv.toast.last_text(), "导出成功！");
  // A 3 by 9 grid; the asserts stop any cell outside it, and the 1-based row and column index it.
  std::vector<std::vector<std::string>> sheet(3, std::vector<std::string>(9));
  for (const QJsonValue& v : read_xlsx_cells(file)) {
    const QJsonObject c = v.toObject();
    const int row = c["row"].toInt();
    const int column = c["column"].toInt();
    ASSERT_LE(row, 3);
    ASSERT_LE(column, 9);
    EXPECT_EQ(c["format"].toString(), "@");
    sheet[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] =
        c["value"].toString().toStdString();
  }
  EXPECT_EQ(sheet[0], (std::vector<std::string>{"序列", "卡号", "姓名", "会员分类", "会员电话",
                                                "余额", "积分", "身份证", "联系地址"}));
  EXPECT_EQ(sheet[1], (std::vector<std::string>{"1", "007", "王芳", "金卡", "139", "50.50", "7",
                                                "110101", "北京路1号"}));
  EXPECT_EQ(sheet[2][1], "8002");
  EXPECT_EQ(tsv.processes.documents, std::vector<std::string>{file.string()});
  // Cancelled: nothing happens.
  tsv.toast.texts = {""};
  // No file answer is queued now, so the save dialog counts as cancelled and no toast appears.
  click(*w, "图形按钮1");
  EXPECT_EQ(tsv.toast.last_text(), "");
}

// Both windows are in the registry. The import button first asks for a file to open with the Excel
// filter, and a cancelled choice opens no window.
TEST_F(MemberManagerWindowTest, OpensFromTheRegistryAndTheImportAsksForTheWorkbookFirst) {
  register_member_windows(tsv.windows, tsv.services);
  for (std::string_view name : {people_names::kMemberManagerWindow, people_names::kMemberImportWindow}) {
    EXPECT_TRUE(tsv.windows.has(name)) << name;
  }
  // Dialogs opened through the opener close at once, so opening from the registry returns.
  tsv.opener.on_open = [](QDialog& d) { d.close(); };
  EXPECT_TRUE(tsv.windows.open(people_names::kMemberManagerWindow, nullptr));
  tsv.opener.opened.clear();
  auto w = open();
  click(*w, "图形按钮3");  // cancelled: no window
  EXPECT_TRUE(tsv.opener.opened.empty());
  ASSERT_EQ(tsv.files.asked.size(), 1u);
  EXPECT_FALSE(tsv.files.asked[0].save);
  EXPECT_EQ(tsv.files.asked[0].filter, "Excel 工作簿 (*.xlsx *.xls)");
}

}  // namespace
}  // namespace kasvel
