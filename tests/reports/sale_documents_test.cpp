// The sales export, the order query with its reprint, the A4 delivery note
// of the till's sale and the express waybill with its layout files.

#include "cashier_window.h"
#include "delivery_note_window.h"
#include "gbk.h"
#include "pdf_reading.h"
#include "ini_file.h"
#include "tcp_forwarder.h"
#include "program_windows.h"
#include "python_workbooks.h"
#include "sales_export_window.h"
#include "sales_line_lists.h"
#include "sales_lines.h"
#include "sales_order_query_window.h"
#include "shop_settings.h"
#include "test_services.h"
#include "text_table_model.h"
#include "toast_window.h"
#include "waybill_window.h"
#include "window_gaps.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace kasvel {
namespace {

using namespace test;
namespace fs = std::filesystem;

using Job = RecordingPrinter::Job;

class SaleDocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tsv.toast.texts = {"-"};
    // Every test starts at 2016-08-11 06:20:30, so what the windows take from the clock is fixed:
    // the export range then reads 2016-8-1 to 2016-8-11 and the file name suggested is
    // 2016年8月11日6时20分30秒.
    tsv.clock.set({2016, 8, 11, 6, 20, 30});
  }
  // The posted deletions are carried out here, while `tdb` and `tsv` still exist, because members
  // are destroyed only after TearDown returns; a window removed later through its event queue
  // would otherwise outlive the services it was built on.
  void TearDown() override { QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // Adds one goods row with the name 货 and does not look for an existing barcode, so calling it
  // twice with one barcode leaves two rows; the export test needs that to check which of them
  // wins.
  void add_goods(const std::string& barcode, const std::string& category,
                 const std::string& supplier) const {
    tdb.exec("insert into spzj set " +
             sql_assignments({{"tm2", barcode}, {"pm2", "货"}, {"fl2", category}, {"ghs2", supplier}}));
  }
  // Finds the control by its UTF-8 object name and reads a line edit or a label. Any other kind of
  // control gives an empty string, and so does a missing one, after a failed expectation;
  // qobject_cast of a null pointer is null, so neither branch is taken.
  static QString text(const QWidget& window, const char* name) {
    const QObject* control = window.findChild<QObject*>(QString::fromUtf8(name));
    EXPECT_NE(control, nullptr) << name;
    if (auto* box = qobject_cast<const QLineEdit*>(control)) return box->text();
    if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
    return {};
  }
  // The expectation records a missing child but still returns the null pointer, so the test runs
  // on. Callers that use the result at once must find the child; `click` checks for null first.
  template <typename T = QLineEdit>
  static T* child(const QWidget& window, const char* name) {
    T* c = window.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // A missing button fails the expectation inside `child` and clicks nothing, so the test goes on
  // to its own checks.
  static void click(QWidget& window, const char* name) {
    auto* button = child<QPushButton>(window, name);
    if (button) button->click();
  }
  // The rows of a report list, the given columns joined by "|".
  static std::vector<std::string> rows(const QWidget& window, std::vector<int> columns) {
    std::vector<std::string> out;
    const QAbstractItemModel* model = child<QTableView>(window, "超级列表框1")->model();
    for (int r = 0; r < model->rowCount(); ++r) {
      QStringList cells;
      for (int c : columns) cells << model->index(r, c).data().toString();
      out.push_back(cells.join('|').toStdString());
    }
    return out;
  }
  // Reads the whole file in binary mode, so the bytes come back as they are on disk with no line
  // endings changed.
  static std::string bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path run(const std::string& name) const { return tdb.run_dir() / name; }

  // Members are built in the order they are declared, so the test database exists before the
  // services that are built on it, and it is destroyed after them.
  TestDatabase tdb;
  TestServices tsv{tdb};
};

// --- the sales export ------------------------------------------------------------

TEST_F(SaleDocumentsTest, ExportLinesCarryTheirGoodsFirstRowByIdAndEmptyCellsWithoutGoods) {
  add_goods("6901", "饮料", "甲公司");
  // Both rows carry 6901; the expected rows show that a sale of 6901 takes 饮料/甲公司, which comes
  // from the first row by id.
  add_goods("6901", "零食", "乙公司");  // a later row of the same barcode
  add_goods("6902", "日用", "丙公司");
  add_goods("AB12cd", "文具", "丁公司");
  // To the goods column's collation '~' is 'Y': the row of "AY1" comes
  // first by id for a sale of "A~1", and a later "A~1" row loses to it.
  add_goods("AY1", "玩具", "戊公司");
  add_goods("A~1", "杂货", "己公司");
  // Y lies one second before the range and Z at the first second after it, while C, at 23:59:59 on
  // the 11th, is listed: the end day counts up to its last second. The expected rows come in time
  // order, so C comes last although its order number sorts before D.
  add_sales_lines(tdb, {{.order = "A", .time = "2016-08-01 00:00:00", .barcode = "6901"},
                        {.order = "A", .time = "2016-08-01 00:00:00", .barcode = "6902"},
                        {.order = "B", .time = "2016-08-05 12:00:00", .barcode = "未获取条码"},
                        // Found as the database compares barcodes: in any
                        // letter case, trailing blanks left out.
                        {.order = "D", .time = "2016-08-06 00:00:00", .barcode = "ab12CD"},
                        {.order = "D", .time = "2016-08-06 00:00:00", .barcode = "AB12CD  "},
                        {.order = "E", .time = "2016-08-07 00:00:00", .barcode = "A~1"},
                        {.order = "E", .time = "2016-08-07 00:00:00", .barcode = "ay1"},
                        {.order = "C", .time = "2016-08-11 23:59:59", .barcode = "6901"},
                        {.order = "Y", .time = "2016-07-31 23:59:59", .barcode = "6901"},
                        {.order = "Z", .time = "2016-08-12 00:00:00", .barcode = "6901"}});
  struct Case {
    const char* start;
    const char* end;
    std::vector<std::string> rows;  // order|barcode|category|supplier
  };
  // When the start is after the end, the list is empty; the two days are not swapped.
  const Case kCases[] = {
      {"2016-8-1", "2016-8-11",
       {"A|6901|饮料|甲公司", "A|6902|日用|丙公司", "B|未获取条码||", "D|ab12CD|文具|丁公司",
        "D|AB12CD  |文具|丁公司", "E|A~1|玩具|戊公司", "E|ay1|玩具|戊公司",
        "C|6901|饮料|甲公司"}},
      {"2016-8-11", "2016-8-11", {"C|6901|饮料|甲公司"}},
      {"2016-8-12", "2016-8-1", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.start) + " - " + c.end);
    // `.lines` is empty when a read fails (the next test checks that), so the ASSERT below tells a
    // failed read apart from a range that has no sales.
    auto table =
        sales_export_lines(tsv.databases.store_db, tsv.databases.lookup_db, c.start, c.end).lines;
    ASSERT_TRUE(table);
    std::vector<std::string> got;
    for (std::size_t r = 0; r < table->rows(); ++r)
      got.push_back(std::string(table->cell(r, kLineOrder)) + "|" +
                    std::string(table->cell(r, kLineBarcode)) + "|" +
                    std::string(table->cell(r, kLineCategory)) + "|" +
                    std::string(table->cell(r, kLineSupplier)));
    EXPECT_EQ(got, c.rows);
  }
}

// The sales, or the goods of their barcodes, could not be read (a goods
// connection to a database without them, a server gone): no list goes out
// as if its lines had no goods, the read that failed is told, and the list
// shown before stays.
TEST_F(SaleDocumentsTest, AnExportWhoseSalesOrGoodsCouldNotBeReadIsToldAndKeepsTheList) {
  // Each case first lists one line through working connections, so there is a shown list to keep
  // when the failing read comes.
  add_goods("6901", "饮料", "甲公司");
  add_sales_lines(tdb, {{.order = "A", .time = "2016-08-01 00:00:00", .barcode = "6901"}});
  struct Case {
    const char* what;
    DbSlot& slot;
    std::function<DbHandle()> connection;
    const char* told;
  };
  const Case kCases[] = {
      {"goods not there", tsv.databases.lookup_db, [&] { return tdb.connect_shop(); },
       "无法查询商品，请稍后重试："},
      {"sales server gone", tsv.databases.store_db,
       [&] { return connection_whose_server_is_gone(tdb.store_name()); },
       "无法查询销售记录，请稍后重试："},
  };
  SalesExportWindow w(tsv.services);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Both slots are set back to working store connections before each case. The first case
    // replaced the goods slot, and the second must start from a goods read that works.
    tsv.databases.store_db.replace(tdb.connect_store());
    tsv.databases.lookup_db.replace(tdb.connect_store());
    click(w, "图形按钮2");
    ASSERT_EQ(rows(w, {0, 17}), std::vector<std::string>{"A|饮料"});

    // The failing handle is kept so that the notice expected below can be built from that handle's
    // own last error, read after the window has tried it.
    const DbHandle failing = c.connection();
    c.slot.replace(failing);
    // The read alone gives no lines at all on this connection, rather than lines with empty goods
    // cells.
    EXPECT_FALSE(sales_export_lines(tsv.databases.store_db, tsv.databases.lookup_db, "2016-8-1",
                                    "2016-8-11")
                     .lines);
    tsv.messages.shown.clear();
    click(w, "图形按钮2");
    ASSERT_EQ(tsv.messages.shown.size(), 1u);
    EXPECT_EQ(tsv.messages.shown[0].text, c.told + db_failure_text(db_last_error(failing)));
    EXPECT_EQ(tsv.messages.shown[0].icon, Icon::Warning);
    EXPECT_EQ(rows(w, {0, 17}), std::vector<std::string>{"A|饮料"});
  }
}

TEST_F(SaleDocumentsTest, ExportWindowListsNineteenColumnsAndWritesThemUnderTheClocksName) {
  add_goods("6901", "饮料", "甲公司");
  tdb.exec(
      "insert into xsdh set xsdh7='A',sptm7='6901',spmc7='可乐',yj7='3',zk7='1',sl7='2',xj7='3',"
      "xiaoji7='6',ssk7='6',hyxm7='张三',hydj7='金卡',gsye7='50',gsjf7='7',"
      "xssj7='2016-08-11 10:00:00',syyxm7='收银员甲',hykh7='007',fkfs7='现金付款'");
  tsv.services.settings().set_shop_name("好邻居");
  SalesExportWindow w(tsv.services);
  // The title is the shop name, three spaces, then the window's own caption.
  EXPECT_EQ(w.windowTitle(), "好邻居   销售产品数据导出");
  EXPECT_EQ(w.range_start_text(), "2016-8-1");
  EXPECT_EQ(w.range_end_text(), "2016-8-11");

  // Before a query the export holds the titles alone.
  tsv.files.answers = {(tdb.run_dir() / "empty.xlsx").string(), (tdb.run_dir() / "a.xlsx").string()};
  click(w, "图形按钮1");
  ASSERT_EQ(tsv.files.asked.size(), 1u);
  EXPECT_EQ(tsv.files.asked[0].suggested, "2016年8月11日6时20分30秒");
  // An export made before any query writes the 19 column titles and no data cells.
  EXPECT_EQ(read_xlsx_cells(run("empty.xlsx")).size(), 19);

  click(w, "图形按钮2");
  const std::string row =
      "A|6901|可乐|3|1|2|3|6|6|张三|金卡|50|7|2016-08-11 10:00:00|收银员甲|007|现金付款|饮料|甲公司";
  // Takes every column from 0 to 18, so the row compares the whole line, goods category and
  // supplier included.
  std::vector<int> all(19);
  for (int k = 0; k < 19; ++k) all[k] = k;
  EXPECT_EQ(rows(w, all), std::vector<std::string>{row});

  // Moving the clock on one second shows that the suggested name is taken from the clock at each
  // export and not when the window is made.
  tsv.clock.set({2016, 8, 11, 6, 20, 31});
  click(w, "图形按钮1");
  EXPECT_EQ(tsv.files.asked[1].suggested, "2016年8月11日6时20分31秒");
  EXPECT_EQ(tsv.toast.last_text(), "导出成功！");
  std::map<int, QStringList> sheet;
  // Each cell comes as an object with its row and value; grouping them by row gives row 1 (the
  // titles, from 销售单号 to 供货商) and row 2 (the one sale).
  for (const QJsonValue& v : read_xlsx_cells(run("a.xlsx"))) {
    const QJsonObject c = v.toObject();
    sheet[c["row"].toInt()] << c["value"].toString();
  }
  ASSERT_EQ(sheet.size(), 2u);
  EXPECT_EQ(sheet[1].first(), "销售单号");
  EXPECT_EQ(sheet[1].last(), "供货商");
  EXPECT_EQ(sheet[2].join('|').toStdString(), row);
}

// A long export reads apart: its lines are read and made on a thread and
// connections of its own while the window thread's timers keep running, the
// program's connections send nothing meanwhile, the notice counts the lines
// made, and the list shows exactly what the read gives.
TEST_F(SaleDocumentsTest, ALongExportReadsApartWithTheWindowsLiveAndCountsItsLines) {
  constexpr int kLines = 200000;
  // 1,000 goods, and lines of 1,200 barcodes (some without goods) over the
  // first ten days of August, three to an order.
  tdb.exec(
      "insert into spzj (tm2,pm2,fl2,ghs2) select concat('69', 10000000000 + seq),"
      " concat('商品', seq), concat('分类', seq mod 40), concat('供货商', seq mod 90)"
      " from seq_0_to_999");
  tdb.exec(
      "insert into xsdh (xsdh7,sptm7,spmc7,yj7,zk7,sl7,xj7,xiaoji7,ssk7,hyxm7,hydj7,gsye7,gsjf7,"
      "xssj7,syyxm7,hykh7,fkfs7) select concat('2016', lpad(seq div 3, 12, '0')),"
      " concat('69', 10000000000 + seq mod 1200), concat('商品', seq mod 1200), '12.5', '1',"
      " '2', '12.5', '25', '75', '姓名', '普通客户', '0', '0',"
      " timestamp '2016-08-01 00:00:00' + interval seq * 4 second, '收银员甲', '', '现金付款'"
      " from seq_0_to_" + std::to_string(kLines - 1));
  // The program's own handles are kept so that their statement counts before and after the export
  // show whether the export sent anything on them.
  const DbHandle store = tsv.databases.store_db;
  const DbHandle lookup = tsv.databases.lookup_db;
  SalesExportWindow w(tsv.services);
  w.show();
  tsv.please_wait.delay = 0;
  const std::uint64_t store_sent = store->statements_sent();
  const std::uint64_t lookup_sent = lookup->statements_sent();

  // The click returns only when the export is done; the gaps measured meanwhile show how long the
  // window thread went without serving its events.
  const WindowGaps gaps = window_gaps_during([&] { click(w, "图形按钮2"); });

  // Unchanged counts mean the export read on connections of its own and not on the program's
  // shared ones.
  EXPECT_EQ(store->statements_sent(), store_sent);
  EXPECT_EQ(lookup->statements_sent(), lookup_sent);
  EXPECT_LT(gaps.longest_ms, 1000);
  // Looks for a progress text of the form 已读取N条... with N above 0; 已读取0条... alone would not show
  // that lines were counted as they were made.
  bool counted = false;  // "已读取N条..." with N above 0
  for (const std::string& text : tsv.please_wait.progress)
    counted = counted || (text.starts_with("已读取") && text.ends_with("条...") &&
                          text != "已读取0条...");
  EXPECT_TRUE(counted) << "the notice never showed how many lines were made";
  ASSERT_FALSE(tsv.please_wait.progress.empty());
  // The last progress text is empty once the export is over.
  EXPECT_EQ(tsv.please_wait.progress.back(), "");
  EXPECT_TRUE(tsv.messages.shown.empty());

  // The same read, run directly on the program's connections after the export, gives the table the
  // list must match cell for cell.
  const std::optional<TextTable> expected =
      sales_export_lines(store, lookup, w.range_start_text(), w.range_end_text()).lines;
  ASSERT_TRUE(expected);
  ASSERT_EQ(expected->rows(), static_cast<std::size_t>(kLines));
  // The list's model is cast to TextTableModel so that its whole table can be compared directly,
  // not row by row through the view.
  const auto* model =
      dynamic_cast<const TextTableModel*>(child<QTableView>(w, "超级列表框1")->model());
  ASSERT_NE(model, nullptr);
  const std::shared_ptr<const TextTable> listed = model->table();
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->rows(), expected->rows());
  ASSERT_EQ(listed->columns(), expected->columns());
  // Counting the cells that differ gives one failure in place of one for each of the 3.8 million
  // cells.
  std::size_t differing = 0;
  for (std::size_t r = 0; r < listed->rows(); ++r)
    for (std::size_t k = 0; k < listed->columns(); ++k)
      differing += listed->cell(r, k) != expected->cell(r, k);
  EXPECT_EQ(differing, 0u);
  EXPECT_EQ(listed->cell(0, kLineCategory), "分类0");
  EXPECT_EQ(listed->cell(1000, kLineCategory), "");  // a barcode without goods
}

// --- the order query and its reprint --------------------------------------------

class OrderQueryTest : public SaleDocumentsTest {
 protected:
  void SetUp() override {
    SaleDocumentsTest::SetUp();
    // O1 has three lines. The order 1% and the barcode x_y contain the LIKE wildcards, so a search
    // that took them as patterns would find more than they match exactly.
    add_sales_lines(tdb, {{.order = "O1", .amount = "20", .barcode = "6901", .name = "可乐",
                           .quantity = "2", .price = "3", .subtotal = "6"},
                          {.order = "O1", .amount = "20", .barcode = "6902", .name = "面包",
                           .quantity = "1", .price = "5.5", .subtotal = "5.5"},
                          {.order = "O1", .amount = "20", .barcode = "6903", .name = "牛奶",
                           .quantity = "3", .price = "2.5", .subtotal = "7.5"},
                          {.order = "O2", .amount = "3", .barcode = "6901", .name = "可乐"},
                          {.order = "1%", .amount = "1", .barcode = "x_y"}});
  }
  // Sends the focus-in straight to the box and runs its handler at once, without the window being
  // shown or the box taking real focus.
  static void focus_in(QWidget* box) {
    QFocusEvent event(QEvent::FocusIn);
    QApplication::sendEvent(box, &event);
  }
};

TEST_F(OrderQueryTest, FindsLinesByExactBarcodeOrOrderNumberWithOneSearchBoxAtATime) {
  SalesOrderQueryWindow w(tsv.services, {});
  EXPECT_EQ(text(w, "编辑框2"), "");  // the focus starts in the barcode box
  struct Case {
    const char* barcode;
    const char* order;
    std::vector<std::string> rows;  // order|barcode
  };
  // % and x% find nothing and x_y finds only itself, so both boxes are compared exactly and their
  // wildcards are plain characters.
  const Case kCases[] = {
      {"6901", "", {"O1|6901", "O2|6901"}},
      {"", "O1", {"O1|6901", "O1|6902", "O1|6903"}},
      {"", "%", {}},  // a wildcard is a character, not every sale
      {"%", "", {}},
      {"x%", "", {}},
      {"x_y", "", {"1%|x_y"}},
      {"", "1%", {"1%|x_y"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.barcode) + "/" + c.order);
    child(w, "编辑框1")->setText(QString::fromUtf8(c.barcode));
    child(w, "编辑框2")->setText(QString::fromUtf8(c.order));
    // After each query both boxes are cleared, so the next case types into empty boxes.
    click(w, "按钮1");
    EXPECT_EQ(rows(w, {0, 1}), c.rows);
    EXPECT_EQ(text(w, "编辑框1"), "");
    EXPECT_EQ(text(w, "编辑框2"), "");
  }

  // A barcode typed, then the order box taken: the query runs by order.
  child(w, "编辑框1")->setText("6901");
  // Taking the order box clears the barcode box, so only one search box holds text when 图形按钮1 runs
  // the query.
  focus_in(child(w, "编辑框2"));
  EXPECT_EQ(text(w, "编辑框1"), "");
  child(w, "编辑框2")->setText("O2");
  click(w, "图形按钮1");
  EXPECT_EQ(rows(w, {0, 1}), std::vector<std::string>{"O2|6901"});
  // The second focus-in of the barcode box clears the text typed into the order box after the
  // first one.
  focus_in(child(w, "编辑框1"));
  child(w, "编辑框2")->setText("O1");
  focus_in(child(w, "编辑框1"));
  EXPECT_EQ(text(w, "编辑框2"), "");
}

// A query the database did not answer is not "no such sale": the cashier is
// told, and the lines listed before and the text typed stay.
TEST_F(OrderQueryTest, AQueryTheDatabaseDidNotAnswerKeepsTheLinesAndTheTextTyped) {
  const DbHandle gone = connection_whose_server_is_gone(tdb.store_name());
  ASSERT_TRUE(gone);
  struct Case {
    const char* what;
    DbHandle connection;
    const char* box;  // the box typed into
    const char* typed;
    std::function<std::string()> why;
  };
  // Called only after the click, so it gives the gone handle's error from the query that just
  // failed.
  const auto gone_why = [&] { return db_failure_text(db_last_error(gone)); };
  const Case kCases[] = {
      {"order number, server gone", gone, "编辑框2", "O2", gone_why},
      {"barcode, server gone", gone, "编辑框1", "6902", gone_why},
      {"order number, no connection", nullptr, "编辑框2", "O2",
       [] { return std::string("数据库未连接"); }},
  };
  const std::vector<std::string> listed = {"O1|6901", "O1|6902", "O1|6903"};
  SalesOrderQueryWindow w(tsv.services, {});
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Each case starts with O1 listed through a working connection, then swaps in the failing one,
    // so the rows kept can be told from rows left by the failing query.
    tsv.databases.store_db.replace(tdb.connect_store());
    child(w, "编辑框1")->clear();
    child(w, "编辑框2")->setText("O1");
    click(w, "按钮1");
    ASSERT_EQ(rows(w, {0, 1}), listed);
    tsv.databases.store_db.replace(c.connection);
    tsv.messages.shown.clear();
    child(w, c.box)->setText(c.typed);
    click(w, "图形按钮1");
    ASSERT_EQ(tsv.messages.shown.size(), 1u);
    EXPECT_EQ(tsv.messages.shown[0].text, "无法查询销售记录，请稍后重试：" + c.why());
    EXPECT_EQ(tsv.messages.shown[0].title, kNoticeTitle);
    EXPECT_EQ(tsv.messages.shown[0].icon, Icon::Warning);
    EXPECT_EQ(rows(w, {0, 1}), listed);
    // The typed text stays and is selected, so the cashier can type over it after the notice.
    EXPECT_EQ(text(w, c.box).toStdString(), c.typed);
    EXPECT_EQ(child(w, c.box)->selectedText().toStdString(), c.typed);
  }
}

// The link to the server dies without a word between two queries: while the
// query waits on it, the windows are served (a timer of the till goes off)
// with the please-wait notice up, and once the link is given up the cashier
// is told, the lines and the text typed kept.
TEST_F(OrderQueryTest, AQueryOnALinkThatJustDiedServesTheWindowsWithTheNoticeUp) {
  TcpForwarder link(test_db_address(), 3306);
  ASSERT_NE(link.port(), 0u);
  // The store connection goes through the forwarder, so stopping the forwarder cuts it without
  // closing the socket.
  tsv.databases.store_db.replace(db_connect(link.host(), "root", "", tdb.store_name(), link.port()));
  SalesOrderQueryWindow w(tsv.services, {});
  child(w, "编辑框2")->setText("O1");
  click(w, "按钮1");
  const std::vector<std::string> listed = {"O1|6901", "O1|6902", "O1|6903"};
  ASSERT_EQ(rows(w, {0, 1}), listed);

  link.stop_forwarding();
  // The link is given up sooner than its watch would see it dead.
  using std::chrono::milliseconds;
  // The limits are held in `limit` for the rest of the test, so the query below gives up in well
  // under the time the dead link would otherwise take.
  const DbTimeLimit limit(DbTimeLimits{milliseconds(1500), milliseconds(0), milliseconds(300)});
  bool served = false;
  // The click runs to the end before returning, so this timer can only go off if the window
  // thread's events are served while the query waits.
  QTimer::singleShot(100, [&] { served = true; });
  // Counting the notices before the query lets the check below see that a new please-wait notice
  // was shown for it.
  const int notices = tsv.please_wait.shows;
  child(w, "编辑框1")->setText("6902");
  click(w, "图形按钮1");
  EXPECT_TRUE(served);
  EXPECT_GT(tsv.please_wait.shows, notices);
  ASSERT_EQ(tsv.messages.shown.size(), 1u);
  EXPECT_TRUE(tsv.messages.shown[0].text.starts_with("无法查询销售记录，请稍后重试："))
      << tsv.messages.shown[0].text;
  EXPECT_EQ(rows(w, {0, 1}), listed);
  EXPECT_EQ(text(w, "编辑框1"), "6902");
}

TEST_F(OrderQueryTest, ReprintsEveryListedLineUnderTheChosenLinesHeadWithTheTillsPicture) {
  const ShopSettings settings = tsv.services.settings();
  settings.set_shop_name("好邻居");
  settings.set_ticket_printing("真");
  settings.set_ticket_printer("TicketPrinter");
  settings.set_custom_content(1, "谢谢惠顾");
  settings.set_custom_content(3, "欢迎再来");
  settings.set_service_phone("400");
  settings.set_joining_hotline("800");
  // A 20×20 black picture, passed to the window as PNG bytes; the printed picture is checked for
  // black at (5, 5).
  QImage picture(20, 20, QImage::Format_RGB32);
  picture.fill(Qt::black);
  QByteArray png;
  QBuffer buffer(&png);
  picture.save(&buffer, "PNG");

  SalesOrderQueryWindow w(tsv.services, png);
  child(w, "编辑框2")->setText("O1");
  click(w, "按钮1");
  auto* view = child<QTableView>(w, "超级列表框1");
  // Row 1 is 面包 of O1. The reprint takes the head of the chosen line's order and prints all three
  // listed lines; the copy below also takes this row.
  view->selectRow(1);
  auto* print = child<QMenu>(w, "菜单")->findChild<QAction*>("打印选中单");
  ASSERT_NE(print, nullptr);
  print->trigger();

  ASSERT_EQ(tsv.printer.jobs.size(), 1u);
  const Job& job = tsv.printer.jobs[0];
  EXPECT_EQ(job.printer, "TicketPrinter");
  ASSERT_EQ(job.pictures().size(), 1u);
  EXPECT_EQ(job.pictures()[0].x, 95);
  EXPECT_EQ(job.pictures()[0].width, 238);
  EXPECT_EQ(job.pictures()[0].picture.pixelColor(5, 5), QColor(Qt::black));
  std::vector<std::string> texts = job.texts();
  // The texts before the shop line are not checked; the comparison starts at the head line.
  const auto from = std::find(texts.begin(), texts.end(), "   好邻居-现金付款");
  ASSERT_NE(from, texts.end());
  // 原价 11 is 3 + 5.5 + 2.5, the unit prices of the three lines, and 总数 6 is 2 + 1 + 3 of their
  // quantities; 支付 and 实收 20 are the order's amount.
  const std::vector<std::string> expected = {
      "   好邻居-现金付款", "收银员：收银员甲", "单据号：O1",
      "时间：2016-08-11 10:00:00", "---------------------------", "产品名        单价  数量  小计",
      "可乐", "              3   2   6", "面包", "              5.5   1   5.5", "牛奶",
      "              2.5   3   7.5", "---------------------------", "原价：11     总数：6",
      // The stored prices (xj7), which these lines leave empty, sum to 0.
      "现价：0     支付：20", "实收：20     找零：0", "---------------------------",
      "会员信息：尊贵的会员 ", "卡号：", "等级：", "卡内余额：", "卡内积分："};
  // Guards the comparison below, so it cannot read past the end when the ticket has fewer lines
  // than expected.
  ASSERT_GE(texts.end() - from, static_cast<long>(expected.size()));
  EXPECT_EQ(std::vector<std::string>(from, from + static_cast<long>(expected.size())), expected);
  EXPECT_EQ(texts.back(), "加盟热线：800");
  // The footer's second custom text is missing: an empty line between the
  // first and the third.
  const auto items = job.text_items();
  // Finds a text item by its exact text and returns the end when there is none.
  const auto at = [&](const char* t) {
    return std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.text == t; });
  };
  ASSERT_NE(at("谢谢惠顾"), items.end());
  // The two footer texts are next to each other as items, but their y positions are more than 1.5
  // line heights apart: the empty second text still takes a line.
  ASSERT_EQ(at("谢谢惠顾") + 1, at("欢迎再来"));
  EXPECT_GT(at("欢迎再来")->y - at("谢谢惠顾")->y, 1.5 * tsv.printer.line_height);

  // Copies of the chosen line's fields.
  child<QMenu>(w, "操作")->findChild<QAction*>("复制商品名称")->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "面包");

  // With ticket printing set to 假, the same action adds no job.
  settings.set_ticket_printing("假");
  print->trigger();
  EXPECT_EQ(tsv.printer.jobs.size(), 1u);
}

// --- the delivery note ------------------------------------------------------------

class DeliveryNoteTest : public SaleDocumentsTest {
 protected:
  // The till's sale is built before each test: order 20168116203012345 and three lines at 5 each.
  void SetUp() override {
    SaleDocumentsTest::SetUp();
    register_program_windows(tsv.windows, tsv.services);
    till = std::make_unique<CashierWindow>(tsv.services);
    Sale& sale = till->sale();
    sale.set_order_number("20168116203012345");
    const char* lines[][3] = {{"6901", "可乐", "2"}, {"6902", "面包", "1"}, {"6903", "牛奶", "3"}};
    std::vector<CartLine> rows;
    for (const auto& l : lines) {
      CartLine row;
      row.barcode = l[0];
      row.name = l[1];
      row.base_price = "5";
      row.factor = "1";
      row.quantity = l[2];
      row.price = "5";
      // Subtotal is quantity × 5, so 10, 5 and 15; the note sums them to ￥30 and counts 2 + 1 + 3
      // = 6 items.
      row.subtotal = std::to_string(std::stoi(l[2]) * 5);
      rows.push_back(row);
    }
    sale.set_lines(rows, 1);
  }
  // The till is destroyed before the base TearDown carries out the posted deletions, while the
  // services it uses still exist.
  void TearDown() override {
    till.reset();
    SaleDocumentsTest::TearDown();
  }
  std::unique_ptr<CashierWindow> till;
};

TEST_F(DeliveryNoteTest, FillsTheNoteFromTheTillsSale) {
  tsv.services.settings().set_shop_name("好邻居");
  DeliveryNoteWindow w(tsv.services, *till);
  EXPECT_EQ(w.windowTitle(), "好邻居   打印销售单");
  auto* lines = child<QTreeWidget>(w, "超级列表框1");
  ASSERT_EQ(lines->topLevelItemCount(), 3);
  const char* expected[] = {"1|6901|可乐|2|10", "2|6902|面包|1|5", "3|6903|牛奶|3|15"};
  for (int r = 0; r < 3; ++r) {
    QStringList cells;
    for (int c = 0; c < 5; ++c) cells << lines->topLevelItem(r)->text(c);
    EXPECT_EQ(cells.join('|').toStdString(), expected[r]);
  }
  // Each line shows as its number, barcode, name, quantity and subtotal; the labels take the shop
  // name, the order number, the totals and the time from the clock.
  EXPECT_EQ(text(w, "透明标签1"), "好邻居——销售单");
  EXPECT_EQ(text(w, "透明标签2"), "店铺地址：");  // no address set
  EXPECT_EQ(text(w, "透明标签3"), "销售单号：20168116203012345");
  EXPECT_EQ(text(w, "透明标签5"), "共计 6 件商品");
  EXPECT_EQ(text(w, "透明标签6"), "总金额：￥30元");
  EXPECT_EQ(text(w, "透明标签4"), "制 单 人：收银员甲");
  EXPECT_EQ(text(w, "透明标签10"), "2016年8月11日6时20分30秒");
  EXPECT_EQ(till->sale().line_count(), 3);  // the sale is left as it was
}

TEST_F(DeliveryNoteTest, PrintsThePictureOfTheNoteOnA4AtItsPlaceEvenWithoutTempBmp) {
  tsv.services.settings().set_shop_address("幸福路1号");
  DeliveryNoteWindow w(tsv.services, *till);
  struct Case {
    const char* what;
    std::optional<std::string> dialog;
    bool writable;
    std::size_t jobs;
  };
  // The job counts add up over the cases: a cancelled dialog adds no job, so the count stays 1
  // until the third case.
  const Case kCases[] = {
      {"printer picked", "LabelPrinter", true, 1},
      {"dialog cancelled", std::nullopt, true, 1},
      {"run folder not writable", "LabelPrinter", false, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    fs::remove(run("temp.bmp"));
    tsv.printer.dialog_choice = c.dialog;
    // A directory named temp.bmp keeps the picture from being written there, and the note is still
    // printed from the picture held in memory.
    if (!c.writable) fs::create_directory(run("temp.bmp"));  // a name the picture cannot take
    click(w, "图形按钮5");
    ASSERT_EQ(tsv.printer.jobs.size(), c.jobs);
    EXPECT_EQ(fs::is_regular_file(run("temp.bmp")), c.writable);
    if (c.dialog) {
      const Job& job = tsv.printer.jobs.back();
      EXPECT_TRUE(job.request.show_dialog);
      EXPECT_EQ(job.request.paper_kind, kPaperA4);
      ASSERT_EQ(job.pictures().size(), 1u);
      const RecordingPrinter::Item p = job.pictures()[0];
      // The picture goes on an A4 page at x 180, y 20, sized 1800 × 1900.
      EXPECT_EQ(std::vector<double>({p.x, p.y, p.width, p.height}),
                std::vector<double>({180, 20, 1800, 1900}));
      EXPECT_EQ(p.picture.size(), QSize(732, 576));
      EXPECT_EQ(p.picture.convertToFormat(QImage::Format_RGB32),
                w.note_picture().convertToFormat(QImage::Format_RGB32));
      // Not a blank page: the note's black text is on it.
      int dark = 0;
      // Samples every second pixel in each direction; more than 200 dark ones shows that the
      // note's text was drawn and the page is not blank.
      for (int y = 0; y < 576; y += 2)
        for (int x = 0; x < 732; x += 2) dark += qGray(p.picture.pixel(x, y)) < 100;
      EXPECT_GT(dark, 200);
    }
    if (!c.writable) fs::remove_all(run("temp.bmp"));
  }
}

TEST_F(DeliveryNoteTest, TheTillsEntriesOpenTheNewWindows) {
  // Closing each dialog as soon as it opens lets `trigger` return, so one test can walk through
  // all four entries.
  tsv.opener.on_open = [](QDialog& d) { d.close(); };
  struct Case {
    const char* item;
    const char* window;
  };
  const Case kCases[] = {{"导出销售数据", "SalesExportWindow"},
                         {"销售单查询", "SalesOrderQueryWindow"},
                         {"打印销售单", "DeliveryNoteWindow"},
                         {"快递单打印", "WaybillWindow"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.item);
    QAction* entry = till->findChild<QAction*>(QString::fromUtf8(c.item));
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    ASSERT_FALSE(tsv.opener.opened.empty());
    EXPECT_EQ(tsv.opener.opened.back(), c.window);
  }
  tsv.opener.opened.clear();
  // The till's 图形按钮5 opens the order query and no other window.
  click(*till, "图形按钮5");
  EXPECT_EQ(tsv.opener.opened, std::vector<std::string>{"SalesOrderQueryWindow"});

  // Under the 收银员 role the export entry is refused with a toast and opens nothing.
  tsv.session.role = "收银员";
  tsv.opener.opened.clear();
  till->findChild<QAction*>("导出销售数据")->trigger();
  EXPECT_EQ(tsv.toast.last_text(), "对不起，您没有使用权限！");
  EXPECT_TRUE(tsv.opener.opened.empty());
}

// --- the waybill ------------------------------------------------------------------

class WaybillTest : public SaleDocumentsTest {
 protected:
  // The fields and background live in this state outside the window, so what one window places is
  // still there for the next.
  WaybillState state;
  // Types `text` at board pixel (x, y) and presses Enter.
  static void place(WaybillWindow& w, int x, int y, const char* text) {
    w.place_waybill_field(x, y);
    QLineEdit* box = child(w, "编辑框");
    box->setText(QString::fromUtf8(text));
    QTest::keyClick(box, Qt::Key_Return);
  }
};

TEST_F(WaybillTest, AClickAt400By200PrintsAtTheBoardsPaperPositionPlusTheMargins) {
  WaybillWindow w(tsv.services, state);
  place(w, 400, 200, "张三");
  // A click at (400, 200) is stored as (400, 195), 5 pixels higher on the board.
  EXPECT_EQ(state.fields, (std::vector<WaybillField>{{400, 195, "张三"}}));
  // After Enter the box is moved to x 920 or beyond, where it is out of sight.
  EXPECT_GE(child(w, "编辑框")->x(), 920);  // out of sight again
  place(w, 100, 100, "");                   // Enter on an empty box adds nothing
  EXPECT_EQ(state.fields.size(), 1u);
  w.show_board_position(401, 199);
  // The board point (401, 199) is shown as 100 and 49, the two values divided by 4 with the
  // fractions dropped.
  EXPECT_EQ(text(w, "坐标标签"), "横:100   纵:49");

  struct Case {
    const char* left;
    const char* top;
    double x, y;
  };
  // Printed x is board x × 10 / 4 plus the left margin: 400 gives 1000. Printed y is 195 × 10 / 4
  // = 487.5, dropped to 487. An empty margin or abc counts 0, and -20 moves the field up to 467.
  const Case kCases[] = {{"0", "0", 1000, 487}, {"15", "", 1015, 487}, {"abc", "-20", 1000, 467}};
  tsv.printer.dialog_choice = "LabelPrinter";
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.left) + "/" + c.top);
    child(w, "左边空")->setText(c.left);
    child(w, "顶边空")->setText(c.top);
    click(w, "图形按钮5");
    const Job& job = tsv.printer.jobs.back();
    ASSERT_EQ(job.text_items().size(), 1u);
    EXPECT_EQ(job.text_items()[0].x, c.x);
    EXPECT_EQ(job.text_items()[0].y, c.y);
    EXPECT_EQ(job.text_items()[0].font.point_size, 12);
    EXPECT_TRUE(job.text_items()[0].font.bold);
    EXPECT_TRUE(job.pictures().empty());  // never the carrier's picture
  }
  tsv.printer.dialog_choice.reset();
  // With no printer picked in the dialog, the print button adds no job, so the count stays at the
  // three jobs from the cases.
  click(w, "打印按钮");
  EXPECT_EQ(tsv.printer.jobs.size(), 3u);

  // Clearing removes the fields only; the carrier's background stays.
  click(w, "清除按钮");
  EXPECT_TRUE(state.fields.empty());
  EXPECT_FALSE(state.background.isNull());
}

// The carrier list's entries stand in the carriers' order: captions worded
// otherwise still give each its own blank waybill.
TEST_F(WaybillTest, TheCarrierIsChosenByItsEntryNotByItsCaption) {
  WaybillWindow w(tsv.services, state);
  auto* styles = child<QComboBox>(w, "组合框");
  // The captions are renamed, so a match by caption could not find the carrier; index 3 and then
  // index 1 must each still give their own picture.
  for (int k = 0; k < styles->count(); ++k) styles->setItemText(k, QString("样式%1").arg(k + 1));
  for (int k : {3, 1}) {
    SCOPED_TRACE(k);
    styles->setCurrentIndex(k);
    EXPECT_TRUE(state.background == carrier_waybill_picture(k));
  }
}

TEST_F(WaybillTest, LayoutFilesRoundTripInGbkAndASmallerSaveLeavesNoStaleFields) {
  WaybillWindow w(tsv.services, state);
  state.fields = {{400, 195, "张三"}, {12, 30, "幸福路 1 号"}, {0, 480, "易碎"}};
  // The answer layout is saved as layout.ini in the run directory.
  tsv.files.answers = {"layout"};
  click(w, "保存按钮");
  const fs::path file = run("layout.ini");
  // iconv turns the saved file from GBK to UTF-8: one numbered section per field, from [1], with
  // CRLF line ends.
  EXPECT_EQ(run_program("iconv", {"-f", "GBK", "-t", "UTF-8", qpath(file)}),
            "[1]\r\n横向位置=400\r\n纵向位置=195\r\n文本内容=张三\r\n"
            "[2]\r\n横向位置=12\r\n纵向位置=30\r\n文本内容=幸福路 1 号\r\n"
            "[3]\r\n横向位置=0\r\n纵向位置=480\r\n文本内容=易碎\r\n");

  const auto saved = state.fields;
  // Different fields are set first, so the read is seen to replace them with the saved ones.
  state.fields = {{1, 2, "甲"}};
  tsv.files.answers = {file.string()};
  click(w, "读取按钮");
  EXPECT_EQ(state.fields, saved);

  state.fields = {{5, 6, "乙"}};
  // Writing one field over the file of three leaves only [1]; sections [2] and [3] of the older
  // save are not read back.
  write_waybill_layout(file, state.fields);
  EXPECT_EQ(read_waybill_layout(file), (std::vector<WaybillField>{{5, 6, "乙"}}));

  struct Case {
    const char* what;
    std::string file;  // UTF-8, converted to GBK on disk
    std::vector<WaybillField> fields;
  };
  // 3.9 reads as 3 and x as 0. Section [7] has no y or text and reads as a field (0, 0, ""), so a
  // present section with missing keys still counts as a field.
  const Case kCases[] = {
      {"a missing section reads as an empty field",
       "[1]\n横向位置=1\n纵向位置=2\n文本内容=a\n[2]\n横向位置=3.9\n纵向位置=x\n文本内容=b\n[7]\n横向位置=9\n",
       {{1, 2, "a"}, {3, 0, "b"}, {0, 0, ""}}},
      {"a huge number counts 0", "[1]\n横向位置=99999999999\n纵向位置=-5\n文本内容=c\n", {{0, -5, "c"}}},
      {"no sections", "; nothing\n", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The test text is converted to GBK before it is written, since the layout files are read as
    // GBK.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << *utf8_to_gbk(c.file);
    EXPECT_EQ(read_waybill_layout(file), c.fields);
  }
  // A file that is not there leaves the fields as they are.
  state.fields = saved;
  // Loading a file that does not exist leaves the fields as they were, without clearing them.
  w.load_waybill_layout(run("missing.ini"));
  EXPECT_EQ(state.fields, saved);
}

TEST_F(WaybillTest, MarginsAndCarrierComeBackFromDateIniAndTheFieldsOutliveTheWindow) {
  register_program_windows(tsv.windows, tsv.services);
  std::vector<std::pair<QString, QString>> margins;
  std::vector<int> styles;
  // On the first opening, places 李四 at (40, 40) and sets the margins to 15 and abc and the carrier
  // to 4. Every opening records the margins and carrier it starts with.
  tsv.opener.on_open = [&](QDialog& d) {
    margins.emplace_back(child(d, "左边空")->text(), child(d, "顶边空")->text());
    styles.push_back(child<QComboBox>(d, "组合框")->currentIndex());
    if (margins.size() == 1) {
      auto& w = static_cast<WaybillWindow&>(d);
      place(w, 40, 40, "李四");
      child(d, "左边空")->setText("15");
      child(d, "顶边空")->setText("abc");
      child<QComboBox>(d, "组合框")->setCurrentIndex(4);
    }
    d.close();
  };
  ASSERT_TRUE(tsv.windows.open("WaybillWindow"));
  // The margins are stored in date.ini as they were typed, so abc is kept as text, and the carrier
  // index is stored under 单据样式.
  EXPECT_EQ(read_profile(run("date.ini"), "打印机", "左边空"), "15");
  EXPECT_EQ(read_profile(run("date.ini"), "打印机", "顶边空"), "abc");
  EXPECT_EQ(read_profile(run("date.ini"), "单据样式", "单据"), "4");
  ASSERT_TRUE(tsv.windows.open("WaybillWindow"));
  EXPECT_EQ(margins, (std::vector<std::pair<QString, QString>>{{"", ""}, {"15", "abc"}}));
  EXPECT_EQ(styles, (std::vector<int>{0, 4}));

  // The second opening shows the first one's text.
  bool shown = false;
  // This opening only prints: the only text is 李四, placed in the first window, because the fields
  // live in `state` and not in the window.
  tsv.opener.on_open = [&](QDialog& d) {
    auto& w = static_cast<WaybillWindow&>(d);
    w.print_waybill();
    shown = true;
    d.close();
  };
  tsv.printer.dialog_choice = "LabelPrinter";
  ASSERT_TRUE(tsv.windows.open("WaybillWindow"));
  ASSERT_TRUE(shown);
  ASSERT_EQ(tsv.printer.jobs.size(), 1u);
  EXPECT_EQ(tsv.printer.jobs[0].texts(), std::vector<std::string>{"李四"});
  // Board x 40 prints at 40 × 10 / 4 + 15 = 115, using the left margin 15 read back from date.ini.
  EXPECT_EQ(tsv.printer.jobs[0].text_items()[0].x, 40 * 10 / 4 + 15);

  // An index that names no carrier leaves the list without a choice.
  write_profile(run("date.ini"), "单据样式", "单据", "9");
  tsv.opener.on_open = [&](QDialog& d) {
    styles.push_back(child<QComboBox>(d, "组合框")->currentIndex());
    d.close();
  };
  ASSERT_TRUE(tsv.windows.open("WaybillWindow"));
  EXPECT_EQ(styles.back(), -1);
}

}  // namespace
}  // namespace kasvel
