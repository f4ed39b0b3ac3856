// Reads the database does not answer, in the member, staff and reminder
// windows: the user is told why ("无法查询…，请稍后重试：…"), and what the
// window showed and what was typed stay, with no list, sum or success text
// made from nothing. Every registered window opened from the till on a dead
// database is tried in tests/program; here what a window keeps, and the
// windows that are made only from another one.

#include "list_rows.h"
#include "member_manager_window.h"
#include "member_order_detail_window.h"
#include "member_purchases_window.h"
#include "member_window_fixture.h"
#include "members.h"
#include "network_work_pool.h"
#include "password_hash.h"
#include "reminder_detail_window.h"
#include "reminders.h"
#include "staff_accounts.h"
#include "staff_list_window.h"
#include "staff_performance_window.h"
#include "tcp_forwarder.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTreeWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kasvel {
namespace {

using namespace test;
using namespace std::chrono_literals;

class FailedReadsTest : public MemberWindowFixture {
 protected:
  void SetUp() override {
    MemberWindowFixture::SetUp();
    gone = connection_whose_server_is_gone(tdb.store_name());
    ASSERT_TRUE(gone);
  }
  void go_away() { tsv.databases.store_db.replace(gone); }

  // The boxes shown since the last call, each as "told <what>" when it is a
  // failed read of <what>, as its text otherwise.
  std::vector<std::string> boxes_shown() {
    std::vector<std::string> out;
    for (const auto& shown : tsv.messages.shown) {
      const std::string& text = shown.text;
      const std::string head = "无法查询", tail = "，请稍后重试：";
      const std::size_t end = text.find(tail);
      out.push_back(text.starts_with(head) && end != std::string::npos
                        ? "told " + text.substr(head.size(), end - head.size())
                        : text);
    }
    tsv.messages.shown.clear();
    return out;
  }
  // The text of a box or text area of the window.
  static std::string shown(const QWidget& w, const char* name) {
    if (auto* area = w.findChild<QPlainTextEdit*>(QString::fromUtf8(name)))
      return area->toPlainText().toStdString();
    return text(w, name);
  }
  std::string add_staff(const std::string& name, const std::string& job_number,
                        const std::string& salary) {
    tdb.exec("insert into hydl set gh1=" + sql_text(job_number) + ",xm1=" + sql_text(name) +
             ",mm1=" + sql_text(hash_password("1")) + ",xb1='女',sfz1='110',zz1='北京路',"
             "glylx1='员工权限',zw1='店员',rzsj1='2016-01-02',gz1=" + sql_text(salary) +
             ",byxsje1='0',bysxjs1='0',bygzts1='0',ljxsje1='0',ljzzts1='0'");
    return tdb.scalar("select max(dlid1) from hydl");
  }
  static void double_click(QTreeWidget* list, int row) {
    list->setCurrentItem(list->topLevelItem(row));
    emit list->itemDoubleClicked(list->topLevelItem(row), 1);
  }

  DbHandle gone;  // a connection whose server went away
  // Each read waits a moment for its connection to open again, not the two
  // seconds a window without limits gives it: the server is gone either way.
  const DbTimeLimit quick{DbTimeLimits{0ms, 0ms, 300ms}};
};

// A search run again, a row loaded, the list read again: each told, and the
// rows, their count, the panel and the typed search stay as they were.
TEST_F(FailedReadsTest, TheMemberManagerKeepsItsRowsPanelAndSearchWhenAReadFails) {
  add_member("8001", "王芳");
  add_member("8002", "李四");
  add_member("9001", "张三");
  MemberManagerWindow w(tsv.services);
  show_and_read(w);
  box(w, "编辑框1")->set_text("800");
  click(w, "图形按钮6");
  QTreeWidget* list = find<QTreeWidget>(w, "超级列表框1");
  double_click(list, 0);
  const ListRows rows = list_rows(w);
  ASSERT_EQ(rows.size(), 2u);
  const std::string count = find<QLabel>(w, "透明标签1")->text().toStdString();
  const std::string loaded = w.loaded_member_id();
  ASSERT_EQ(text(w, "编辑框3"), "王芳");
  go_away();
  box(w, "编辑框1")->set_text("9");
  boxes_shown();
  struct Case {
    const char* what;
    std::function<void()> step;
  };
  const Case kCases[] = {
      {"search again", [&] { click(w, "图形按钮6"); }},
      {"load another row", [&] { double_click(list, 1); }},
      {"read the whole list again", [&] { w.load_member_list(); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    c.step();
    EXPECT_EQ(boxes_shown(), std::vector<std::string>{"told 会员"});
    EXPECT_EQ(list_rows(w), rows);
    EXPECT_EQ(find<QLabel>(w, "透明标签1")->text().toStdString(), count);
    EXPECT_EQ(text(w, "编辑框1"), "9");
    EXPECT_EQ(text(w, "编辑框3"), "王芳");
    EXPECT_EQ(w.loaded_member_id(), loaded);
  }
  EXPECT_TRUE(toast.texts.empty());
}

// The windows made only from another (the purchase history from the member
// window, an order's lines from the history, a reminder's sheet from the
// list) on a dead database: told, with no rows and no sums.
TEST_F(FailedReadsTest, WindowsMadeFromAnotherTellAFailedReadAndShowNothing) {
  struct Case {
    const char* window;
    std::function<std::unique_ptr<QDialog>()> make;
    const char* told;
    std::vector<const char*> empty;  // the boxes that show nothing
  };
  const Case kCases[] = {
      {"purchase history",
       [&] {
         auto w = std::make_unique<MemberPurchasesWindow>(tsv.services, "8001");
         show_and_read(*w);
         network_work_pool().waitForDone();
         QCoreApplication::sendPostedEvents();
         return w;
       },
       "told 消费记录", {"编辑框1", "编辑框2"}},
      {"order lines",
       [&] {
         auto w = std::make_unique<MemberOrderDetailWindow>(tsv.services, "A100");
         show_and_read(*w);
         return w;
       },
       "told 订单", {"编辑框1", "编辑框2"}},
      {"reminder sheet",
       [&] {
         const Reminder reminder{"1", "2016年8月1日", "2016年8月11日", "A100", "未联系"};
         auto w = std::make_unique<ReminderDetailWindow>(tsv.services, reminder);
         show_and_read(*w);
         return w;
       },
       "told 订单", {"编辑框5", "编辑框6", "编辑框9", "编辑框7"}},
  };
  add_member("8001", "王芳");
  tdb.exec("insert into xsdh set xsdh7='A100',spmc7='可乐',sl7='2',xj7='3',ssk7='6',"
           "hykh7='8001',hyxm7='王芳'");
  go_away();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.window);
    const std::unique_ptr<QDialog> w = c.make();
    EXPECT_EQ(boxes_shown(), std::vector<std::string>{c.told});
    for (const auto* list : w->findChildren<QTreeWidget*>())
      EXPECT_EQ(list->topLevelItemCount(), 0) << list->objectName().toStdString();
    for (const char* name : c.empty) EXPECT_EQ(shown(*w, name), "") << name;
  }
}

// The salary sheet is of one employee: one that could not be read, or is
// gone, leaves the employee it was for, never another's name over this
// one's pay.
TEST_F(FailedReadsTest, TheSalarySheetKeepsItsEmployeeWhenTheChosenOneCannotBeRead) {
  const std::string first = add_staff("张三", "100200", "3000");
  const std::string second = add_staff("李四", "300400", "4000");
  struct Case {
    const char* what;
    std::function<void()> before;
    std::vector<std::string> boxes;
    const char* toast;
  };
  const Case kCases[] = {
      {"database gone", [&] { go_away(); }, {"told 员工"}, ""},
      {"deleted meanwhile", [&] { tdb.exec("delete from hydl where dlid1=" + second); }, {},
       "该员工已不存在！"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    tsv.databases.store_db.replace(tdb.connect_store());
    StaffPerformanceWindow w(tsv.services);
    show_and_read(w);
    QTreeWidget* list = find<QTreeWidget>(w, "超级列表框1");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    double_click(list, 0);
    c.before();
    toast.texts = {""};
    boxes_shown();
    double_click(list, 1);
    EXPECT_EQ(boxes_shown(), c.boxes);
    EXPECT_EQ(toast.last_text(), c.toast);
    EXPECT_EQ(text(w, "id") + "|" + text(w, "编辑框2") + "|" + text(w, "编辑框11") + "|" +
                  text(w, "编辑框13") + "|" + text(w, "编辑框12") + "|" + text(w, "编辑框10"),
              first + "|张三|张三|100200|2016-01-02|3000");
  }
}

// After an edit the list is read again on a worker; a read that fails
// brings the lines back and says so, rather than leaving an empty list.
TEST_F(FailedReadsTest, TheStaffListReadAgainInVainShowsItsLinesAgainAndTellsWhy) {
  add_staff("张三", "100200", "3000");
  add_staff("李四", "300400", "4000");
  StaffListWindow w(tsv.services);
  show_and_read(w);
  const ListRows rows = list_rows(w);
  ASSERT_EQ(rows.size(), 2u);
  go_away();
  QSignalSpy reloaded(&w, &StaffListWindow::staff_list_reloaded);
  w.reload_staff_list_in_background();
  ASSERT_TRUE(reloaded.wait(10000));
  EXPECT_EQ(boxes_shown(), std::vector<std::string>{"told 员工"});
  EXPECT_EQ(list_rows(w), rows);
}

TEST_F(FailedReadsTest, AnEmployeeNotReadIsNotAnEmployeeGone) {
  const std::string id = add_staff("张三", "100200", "3000");
  const DbHandle db = tsv.databases.store_db.get();
  struct Case {
    DbHandle db;
    std::string id;
    Found found;
  };
  const Case kCases[] = {
      {db, id, Found::Yes},
      {db, std::to_string(std::stoll(id) + 1), Found::No},
      {db, "x", Found::No},
      {gone, id, Found::Failed},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id);
    const StaffLookup read = staff_by_id(c.db, c.id);
    EXPECT_EQ(read.found, c.found);
    EXPECT_EQ(read.staff.name, c.found == Found::Yes ? "张三" : "");
  }
}

// A table that lacks a column the program reads answers every row without
// it: a list read from it is a failed read, not a shop with no members,
// staff or reminders.
TEST_F(FailedReadsTest, AListFromATableLackingAColumnIsAFailedRead) {
  add_member("8001", "王芳");
  add_staff("张三", "100200", "3000");
  tdb.exec("insert into tixo set tixokssj='2016年8月1日',tixojssj='2016年8月11日',tixodh='A100',"
           "tixotxgl='未联系'");
  const DbHandle db = tsv.databases.store_db.get();
  struct Case {
    const char* table;
    const char* column;
    std::function<bool()> read;  // whether the read says it answered
  };
  const Case kCases[] = {
      {"xzhy", "hyxm6", [&] { return all_members(db).ok(); }},
      {"hydl", "zw1", [&] { return all_staff(db).has_value(); }},
      {"tixo", "tixotxgl", [&] { return all_reminders(db).has_value(); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.table);
    ASSERT_TRUE(c.read());
    const std::string table = c.table, column = c.column;
    tdb.exec("alter table " + table + " rename column " + column + " to gone_column");
    const bool answered = c.read();
    tdb.exec("alter table " + table + " rename column gone_column to " + column);
    EXPECT_FALSE(answered);
  }
}

}  // namespace
}  // namespace kasvel
