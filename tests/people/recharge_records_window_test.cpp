/*
 * Checks the window that lists the hygl log. It covers the titles and widths of the twelve
 * columns, the rows in hyglid order whatever order they were inserted in, and a second load after
 * the table is emptied. It also checks what the window does when it is opened through the registry
 * with and without a store connection.
 */
#include "member_window_fixture.h"
#include "member_windows.h"
#include "people_window_names.h"
#include "recharge_records_window.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace kasvel {
namespace {

using namespace test;

class RechargeRecordsWindowTest : public MemberWindowFixture {
 protected:
  // Writes one hygl row in which only the id, card and event vary. The id is also appended to a
  // fixed order number, so each row's order number differs and row 1's ends in 1.
  void add_log_row(int id, const std::string& card, const std::string& event) {
    tdb.exec("insert into hygl set hyglid=" + std::to_string(id) +
             ",syy9='收银员甲',djh9='2016811620301234" + std::to_string(id) +
             "',sj9='2016-08-11 06:20:30',hyxm9='王芳',kh9=" + sql_text(card) +
             ",dj9='金卡',je9='100',ye9='170',s9='20',jf9='7',bz9=" + sql_text(event));
  }
  // Texts of every column of top-level row r. The caller keeps r below topLevelItemCount(), since
  // topLevelItem returns null past the end.
  static std::vector<std::string> row(const QTreeWidget& list, int r) {
    std::vector<std::string> out;
    for (int k = 0; k < list.columnCount(); ++k)
      out.push_back(list.topLevelItem(r)->text(k).toStdString());
    return out;
  }
};

TEST_F(RechargeRecordsWindowTest, ListsTheWholeLogInTheOrderItWasWritten) {
  // Inserted as ids 3, 1 and 2; the list must still show 1, 2 and 3, so it orders by id, not by
  // insertion.
  add_log_row(3, "8002", "操作事件：会员积分（扣除） -30");
  add_log_row(1, "8001", "操作事件：会员充值（现金）");
  add_log_row(2, "8001", "操作事件：会员充值（银联）");
  RechargeRecordsWindow w(tsv.services);
  show_and_read(w);
  EXPECT_EQ(w.windowTitle().toStdString(), "好邻居   会员充值记录");
  auto* list = find<QTreeWidget>(w, "超级列表框1");
  struct Column {
    const char* title;
    int width;
  };
  const Column columns[] = {{"ID", 80},        {"收银员", 100},   {"单号", 230},
                            {"充值时间", 230}, {"会员姓名", 100}, {"会员卡号", 200},
                            {"会员等级", 100}, {"操作金额", 100}, {"当前余额", 100},
                            {"赠送金额", 100}, {"当前积分", 100}, {"操作事件", 300}};
  // Twelve columns, each checked by title and by width in pixels against the table above.
  ASSERT_EQ(list->columnCount(), 12);
  for (int k = 0; k < 12; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(list->headerItem()->text(k).toStdString(), columns[k].title);
    EXPECT_EQ(list->header()->sectionSize(k), columns[k].width);
  }
  ASSERT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(row(*list, 0),
            (std::vector<std::string>{"1", "收银员甲", "20168116203012341", "2016-08-11 06:20:30",
                                      "王芳", "8001", "金卡", "100", "170", "20", "7",
                                      "操作事件：会员充值（现金）"}));
  EXPECT_EQ(row(*list, 1)[0], "2");
  EXPECT_EQ(row(*list, 2)[0], "3");
  EXPECT_EQ(row(*list, 2)[11], "操作事件：会员积分（扣除） -30");

  tdb.exec("delete from hygl");
  // load_recharge_records reads the table again and drops the rows already shown, so an empty log
  // leaves no rows.
  w.load_recharge_records();
  EXPECT_EQ(list->topLevelItemCount(), 0);
}

// Without a connection the log is not read: the list stays empty, and the
// user is told why rather than shown an empty log.
TEST_F(RechargeRecordsWindowTest, OpensFromTheRegistryAndTellsWhyItIsEmptyWithoutAConnection) {
  add_log_row(1, "8001", "操作事件：会员充值（现金）");
  register_member_windows(tsv.windows, tsv.services);
  // -1 stays if the dialog never opened. on_open records the row count and closes the dialog.
  int rows = -1;
  tsv.opener.on_open = [&](QDialog& d) {
    rows = find<QTreeWidget>(d, "超级列表框1")->topLevelItemCount();
    d.close();
  };
  EXPECT_TRUE(tsv.windows.open(people_names::kRechargeRecordsWindow, nullptr));
  EXPECT_EQ(rows, 1);
  // With the store connection dropped, the second opening still succeeds, shows no rows and shows
  // exactly one message, which gives the reason.
  tsv.databases.store_db.replace(nullptr);
  EXPECT_TRUE(tsv.windows.open(people_names::kRechargeRecordsWindow, nullptr));
  EXPECT_EQ(rows, 0);
  ASSERT_EQ(tsv.messages.shown.size(), 1u);
  EXPECT_EQ(tsv.messages.shown[0].text, "无法查询充值记录，请稍后重试：数据库未连接");
}

}  // namespace
}  // namespace kasvel
