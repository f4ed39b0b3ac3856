// The purchase history of a member and the lines of one order: one row per
// order, read on a worker thread; sums by the number rules.

#include "member_purchases_window.h"
#include "member_service_window.h"
#include "member_window_fixture.h"
#include "list_rows.h"
#include "member_windows.h"
#include "network_work_pool.h"
#include "people_window_names.h"

#include <QTest>
#include <QThreadPool>
#include <QTreeWidget>

#include <chrono>
#include <memory>
#include <vector>

namespace kasvel {
namespace {

using namespace test;
using namespace std::chrono_literals;

class MemberPurchasesTest : public MemberWindowFixture {
 protected:
  void SetUp() override {
    MemberWindowFixture::SetUp();
    register_member_windows(tsv.windows, tsv.services);
  }

  // One sales row.
  void sell(const std::string& order, const std::string& card, const std::string& name,
            const std::string& quantity, const std::string& price, const std::string& paid,
            const std::string& time = "2016-08-11 06:20:30") {
    tdb.exec("insert into xsdh set xsdh7=" + sql_text(order) + ",sptm7='690',spmc7=" +
             sql_text(name) + ",sl7=" + sql_text(quantity) + ",xj7=" + sql_text(price) +
             ",ssk7=" + sql_text(paid) + ",hykh7=" + sql_text(card) + ",xssj7=" +
             sql_text(time) + ",hyxm7='王芳',fkfs7='现金付款'");
  }

  // The history as it opens from the member service window showing `card`
  // (none: from elsewhere), once its worker has handed the orders over.
  std::unique_ptr<MemberPurchasesWindow> history_of(const std::string& card) {
    std::string shown = card;
    if (!card.empty()) {
      MemberServiceWindow service(tsv.services, nullptr);
      service.findChild<TextBox*>("编辑框1")->set_text(card);
      service.look_up_member();
      shown = service.shown_card();
    }
    auto w = std::make_unique<MemberPurchasesWindow>(tsv.services, shown);
    show_and_read(*w);
    finish_workers();
    return w;
  }
  static void finish_workers() {
    network_work_pool().waitForDone();
    QCoreApplication::sendPostedEvents();
  }
};

TEST_F(MemberPurchasesTest, ListsEachOrderOnceWithItsFirstLineAndCountsItsAmountOnce) {
  add_member("8001", "王芳");
  add_member("8002", "李雷");
  // Lines of two orders interleaved: the first line of an order is its
  // lowest id, whatever else was sold in between.
  sell("A100", "8001", "可乐", "2", "3.5", "25", "2016-08-11 09:00:00");
  sell("X900", "8001", "进口奶粉", "", "", "128.5 元", "2016-08-12 10:00:00");  // cross-border
  sell("A100", "8001", "雪碧", "1", "4", "25", "2016-08-11 09:00:00");
  sell("A100", "8001", "芬达", "3", "5", "25", "2016-08-11 09:00:00");
  sell("B200", "8002", "面包", "1", "6", "6");  // another member
  sell("C300", "", "牛奶", "1", "3", "3");      // no member card

  auto w = history_of("8001");
  EXPECT_EQ(w->windowTitle().toStdString(), "好邻居   会员消费记录");
  EXPECT_EQ(list_rows(*w), (ListRows{
                          {"可乐", "双击查看详情", "25", "2016-08-11 09:00:00", "A100"},
                          {"进口奶粉", "双击查看详情", "128.5 元", "2016-08-12 10:00:00", "X900"},
                      }));
  EXPECT_EQ(text(*w, "编辑框1"), "153.5 元");
  EXPECT_EQ(text(*w, "编辑框2"), "双击查看详情");
}

TEST_F(MemberPurchasesTest, NoOrdersShowsTheUnitAlone) {
  struct Case {
    const char* name;
    std::string card;
  };
  add_member("8001", "王芳");
  add_member("8003", "韩梅");
  sell("A100", "8001", "可乐", "1", "3", "3");
  // A sale without a member card has the empty card: never anyone's.
  sell("C300", "", "牛奶", "1", "3", "3");
  const Case kCases[] = {
      {"a member without purchases", "8003"},
      {"no member shown", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto w = history_of(c.card);
    EXPECT_TRUE(list_rows(*w).empty());
    EXPECT_EQ(text(*w, "编辑框1"), " 元");
    EXPECT_EQ(text(*w, "编辑框2"), "双击查看详情");
  }
}

TEST_F(MemberPurchasesTest, ADoubleClickOpensTheLinesOfThatOrder) {
  add_member("8001", "王芳");
  sell("A100", "8001", "可乐", "2", "3.5", "25");
  sell("A100", "8001", "雪碧", "1", "4", "25");
  sell("A100", "8001", "芬达", "3", "5", "25");
  sell("A101", "8001", "面包", "1", "6", "6");
  MemberServiceWindow service(tsv.services, nullptr);
  service.findChild<TextBox*>("编辑框1")->set_text("8001");
  service.look_up_member();

  std::vector<std::vector<std::string>> detail;
  std::string caption, amount, count;
  tsv.opener.on_open = [&](QDialog& d) {
    if (d.objectName() == "MemberPurchasesWindow") {
      finish_workers();
      double_click_row(d, 0);
      EXPECT_EQ(text(d, "编辑框3"), "A100");
      // Beside the rows: no order is chosen, nothing opens.
      double_click_row(d, -1);
    } else {
      caption = d.windowTitle().toStdString();
      detail = list_rows(d);
      amount = text(d, "编辑框1");
      count = text(d, "编辑框2");
    }
  };
  // Opened from the service window as its history button does.
  ASSERT_TRUE(tsv.windows.open(people_names::kMemberPurchasesWindow, &service));
  EXPECT_EQ(tsv.opener.opened,
            (std::vector<std::string>{"MemberPurchasesWindow", "MemberOrderDetailWindow"}));
  EXPECT_EQ(caption, "好邻居   会员单号明细   明细单号：A100");
  EXPECT_EQ(detail, (ListRows{
                        {"1", "690", "可乐", "2", "3.5", "2016-08-11 06:20:30", "A100"},
                        {"2", "690", "雪碧", "1", "4", "2016-08-11 06:20:30", "A100"},
                        {"3", "690", "芬达", "3", "5", "2016-08-11 06:20:30", "A100"},
                    }));
  // Unit price times quantity, not what was paid (25 after a discount).
  EXPECT_EQ(amount, "26 元");
  EXPECT_EQ(count, "6 件");
}

// "编辑框3" only shows the chosen order: the order window asks the history
// for the order double-clicked, whatever is written into the box since.
TEST_F(MemberPurchasesTest, TheHiddenOrderBoxIsNeverReadBack) {
  add_member("8001", "王芳");
  sell("A100", "8001", "可乐", "2", "3.5", "25");
  sell("A101", "8001", "面包", "1", "6", "6");
  auto w = history_of("8001");
  std::vector<std::string> captions;
  tsv.opener.on_open = [&](QDialog& d) { captions.push_back(d.windowTitle().toStdString()); };
  double_click_row(*w, 0);
  for (const char* written : {"A101", ""}) {
    SCOPED_TRACE(written);
    box(*w, "编辑框3")->set_text(written);
    ASSERT_TRUE(tsv.windows.open(people_names::kMemberOrderDetailWindow, w.get()));
  }
  EXPECT_EQ(captions, std::vector<std::string>(3, "好邻居   会员单号明细   明细单号：A100"));
}

TEST_F(MemberPurchasesTest, TheWindowIsFreeWhileTheOrdersAreReadAndAClosedOneIsNotWritten) {
  add_member("8001", "王芳");
  sell("A100", "8001", "可乐", "1", "3", "3");
  const DbHandle db = tsv.databases.store_db;
  const auto sent_before = db->statements_sent();
  std::uint64_t asked = 0;  // the statements the question below took
  // Qt's own pool held to two threads, as on a till of two cores: Qt draws
  // with it, and reads waiting for the table must not hold it.
  QThreadPool& qt_pool = *QThreadPool::globalInstance();
  const int qt_threads = qt_pool.maxThreadCount();
  qt_pool.setMaxThreadCount(2);
  {
    // The sales table is locked by another session: the workers' reads wait
    // for it, the window does not, and neither does its thread's connection.
    const DbHandle locker = tdb.connect_store();
    ASSERT_TRUE(db_run(locker, "lock tables xsdh write").ok);
    auto open = std::make_unique<MemberPurchasesWindow>(tsv.services, "8001");
    show_and_read(*open);
    EXPECT_TRUE(list_rows(*open).empty());
    EXPECT_EQ(text(*open, "编辑框1"), "");
    auto closed = std::make_unique<MemberPurchasesWindow>(tsv.services, "8001");
    show_and_read(*closed);
    // Both reads wait for the table, each on a connection of its own.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          return tdb.scalar("select count(*) from information_schema.processlist where "
                            "id <> connection_id() and info like 'select%xsdh%' and "
                            "state like 'Waiting for table%'") == "2";
        },
        10000));
    // Drawn while they wait, with the please-wait notice up once its delay
    // is over; the window closed meanwhile takes its read's notice away,
    // not the other's.
    open->repaint();
    EXPECT_TRUE(QTest::qWaitFor([&] { return tsv.please_wait.visible; }, 2000));
    closed.reset();
    EXPECT_TRUE(tsv.please_wait.visible);
    std::string free;
    {
      // Bounded: a connection held by a read would otherwise be waited for
      // as long as the table stays locked.
      const DbTimeLimit bounded{DbTimeLimits{5s, 5s, 2s}};
      const auto before = db->statements_sent();
      db_read_field(db_query(db, "select 'free' as f"), "f", free);
      asked = db->statements_sent() - before;
    }
    EXPECT_EQ(free, "free");
    ASSERT_TRUE(db_run(locker, "unlock tables").ok);
    finish_workers();
    EXPECT_EQ(list_rows(*open).size(), 1u);
    EXPECT_EQ(text(*open, "编辑框1"), "3 元");
    EXPECT_FALSE(tsv.please_wait.visible);
  }
  qt_pool.setMaxThreadCount(qt_threads);
  // The window thread's connection sent nothing of the orders; the closed
  // window's went nowhere.
  EXPECT_EQ(db->statements_sent(), sent_before + asked);
}

}  // namespace
}  // namespace kasvel
