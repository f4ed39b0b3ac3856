/*
 * Tests StockRecordsWindow, which lists the records of stock moves for a typed barcode or
 * operation number in a list of nine columns. The fixture stores a shop name for the title and
 * inserts three records through insert_stock_record, two for barcode 690 and one whose barcode
 * holds a percent sign. It then builds the window and finds its list. query types both boxes and
 * presses the query button; column gathers one column of the listed rows in order. TearDown
 * destroys the window before the base fixture's own teardown.
 */
#include "goods_fixture.h"
#include "shop_settings.h"
#include "stock_records.h"
#include "stock_records_window.h"
#include "tcp_forwarder.h"
#include "text_box.h"

#include <QTreeWidget>

#include <functional>

namespace kasvel {
namespace {

using namespace test;
using namespace std::chrono_literals;

class StockRecordsWindowTest : public GoodsTest {
 protected:
  void SetUp() override {
    GoodsTest::SetUp();
    ShopSettings(tdb.run_dir()).set_shop_name("好邻居超市");
    record("690", "可乐", "5", "2016-08-11 06:20:30", "2016811620301");
    record("690", "可乐", "-2", "2016-08-12 09:00:00", "2016812900002");
    // A barcode holding '%', used to check that the query matches '%' and '_' as plain characters
    // and not as patterns.
    record("6%0", "芬达", "3", "2016-08-12 10:00:00", "20168121000003");
    window = std::make_unique<StockRecordsWindow>(services);
    list = control<QTreeWidget>(*window, "超级列表框1");
  }
  void TearDown() override {
    // The window was built on the fixture's services, so it is destroyed before the base teardown
    // runs.
    window.reset();
    GoodsTest::TearDown();
  }
  void record(const char* barcode, const char* name, const char* quantity, const char* time,
              const char* number) {
    // The fields follow the list's column order checked below: barcode, name, purchase price, sale
    // price, quantity, status, time, operator and operation number.
    StockRecord r{"", barcode, name, "3", "5", quantity, "启用", time, "张三", number};
    ASSERT_TRUE(insert_stock_record(store_db, r).ok);
  }
  void query(const QString& barcode, const QString& number) {
    control<TextBox>(*window, "编辑框1")->set_text(barcode);
    control<TextBox>(*window, "编辑框2")->set_text(number);
    control<QPushButton>(*window, "按钮1")->click();
  }
  QStringList column(int c) const {
    QStringList out;
    // One text for each listed row, top to bottom, so comparisons also check the order of the
    // rows.
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(c);
    return out;
  }

  std::unique_ptr<StockRecordsWindow> window;
  QTreeWidget* list = nullptr;
};

TEST_F(StockRecordsWindowTest, OpensEmptyWithItsColumns) {
  EXPECT_EQ(window->objectName(), "StockRecordsWindow");
  // The title is the stored shop name, three spaces, then the window's own name.
  EXPECT_EQ(window->size(), QSize(929, 442));
  EXPECT_EQ(window->windowTitle(), "好邻居超市   单品进货记录");
  const char* titles[] = {"商品条码", "商品名称", "进货价", "销售价", "进货库存",
                          "商品状态", "进货/退货时间", "收银员", "操作单号"};
  ASSERT_EQ(list->columnCount(), 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(list->headerItem()->text(i), titles[i]);
  EXPECT_EQ(list->topLevelItemCount(), 0);
  EXPECT_TRUE(window->findChild<QPushButton*>("图形按钮1"));
}

TEST_F(StockRecordsWindowTest, ListsTheRecordsOfABarcodeOrOfAnOperationNumber) {
  struct Case {
    const char* what;
    QString barcode;
    QString number;
    QStringList numbers;
  };
  // Traced: when both boxes are filled only the barcode is used; the number alone finds its single
  // record; "6%0" finds only its own record; "6_0" finds none; two empty boxes list nothing.
  const Case kCases[] = {
      {"barcode", "690", "", {"2016811620301", "2016812900002"}},
      {"the barcode wins", "690", "20168121000003", {"2016811620301", "2016812900002"}},
      {"operation number", "", "2016812900002", {"2016812900002"}},
      {"percent sign matches itself", "6%0", "", {"20168121000003"}},
      {"underscore is no wildcard", "6_0", "", {}},
      {"both empty", "", "", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    query(c.barcode, c.number);
    EXPECT_EQ(column(8), c.numbers);
    // Both boxes are emptied after every query, whatever it found.
    EXPECT_EQ(control<TextBox>(*window, "编辑框1")->text(), "");
    EXPECT_EQ(control<TextBox>(*window, "编辑框2")->text(), "");
  }
}

TEST_F(StockRecordsWindowTest, ShowsEveryColumnAsRecorded) {
  query("690", "");
  ASSERT_EQ(list->topLevelItemCount(), 2);
  QStringList cells;
  // Row 1 is the second 690 record, so the rows are listed in the order they were stored.
  for (int c = 0; c < 9; ++c) cells << list->topLevelItem(1)->text(c);
  EXPECT_EQ(cells, QStringList({"690", "可乐", "3", "5", "-2", "启用", "2016-08-12 09:00:00",
                                "张三", "2016812900002"}));
  // The boxes are emptied, so asking again lists nothing.
  control<QPushButton>(*window, "图形按钮1")->click();
  // The picture button queries with the emptied boxes.
  EXPECT_EQ(list->topLevelItemCount(), 0);
}

// A query the database does not answer is told, not listed as "no
// records": the records listed stay, and so do the barcode and the number
// typed, for another try.
TEST_F(StockRecordsWindowTest, AFailedQueryIsToldAndKeepsTheRecordsAndTheBoxes) {
  struct Case {
    const char* what;
    std::function<DbHandle()> connection;
    const char* why;
  };
  const Case kCases[] = {
      {"no connection", [] { return DbHandle(); }, "数据库未连接"},
      {"the server gone", [&] { return connection_whose_server_is_gone(tdb.store_name()); }, ""},
  };
  // Kept so each case can start again from a working connection after the last case replaced it.
  const DbHandle live = store_db;
  // A moment for the gone connection to open again, not the two seconds.
  const DbTimeLimit quick(DbTimeLimits{0ms, 0ms, 300ms});
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    store_db.replace(live);
    tsv.messages.shown.clear();
    // Fills the list with the two 690 records before the connection is replaced, so the failing
    // query has rows it must keep.
    query("690", "");
    store_db.replace(c.connection());
    query("6%0", "20168121000003");
    EXPECT_EQ(column(8), QStringList({"2016811620301", "2016812900002"}));
    EXPECT_EQ(control<TextBox>(*window, "编辑框1")->text(), "6%0");
    EXPECT_EQ(control<TextBox>(*window, "编辑框2")->text(), "20168121000003");
    ASSERT_EQ(tsv.messages.shown.size(), 1u);
    // The text starts with a fixed prefix followed by the reason. The gone server's reason is
    // given as "", so only the prefix is checked for it.
    EXPECT_TRUE(tsv.messages.shown[0].text.starts_with("无法查询库存记录，请稍后重试：" +
                                                       std::string(c.why)))
        << tsv.messages.shown[0].text;
  }
}

}  // namespace
}  // namespace kasvel
