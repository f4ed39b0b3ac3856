// The sales report windows as the shop owner uses them: what each lists and
// sums, its prints, copies and exports, the work done on a thread of its
// own, and the till's menu entries that open them.

#include "cashier_window.h"
#include "date_range_sales_window.h"
#include "day_sales_window.h"
#include "export_progress_window.h"
#include "first_read.h"
#include "network_work_pool.h"
#include "profit_window.h"
#include "program_windows.h"
#include "python_workbooks.h"
#include "reentry_guard.h"
#include "sales_lines.h"
#include "sales_totals_window.h"
#include "shop_settings.h"
#include "tcp_forwarder.h"
#include "test_services.h"
#include "toast_window.h"
#include "today_sales_window.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QEventLoop>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kasvel {
namespace {

using namespace test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The value labels of the six payment kinds, in the order cash, Alipay,
// UnionPay, member card, WeChat, other kinds.
const std::vector<const char*> kTotalLabels = {"透明标签4", "透明标签5",  "透明标签7",
                                               "透明标签9", "透明标签11", "透明标签13"};

class SalesWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tsv.toast.texts = {"-"};  // no toast of an earlier case counts
    QApplication::clipboard()->setText("-");
    tsv.clock.set({2016, 8, 11, 6, 20, 30});
  }
  void TearDown() override {
    finish_report_work();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void add(std::initializer_list<SalesLine> lines) { add_sales_lines(tdb, lines); }

  // Puts a window on screen as the till opens it, and runs the read it
  // makes once it is shown.
  static void shown(QWidget& window) {
    window.show();
    run_first_reads(window);
  }

  // Lets every report worker end and hands their results to the windows.
  static void finish_report_work() {
    network_work_pool().waitForDone();
    QCoreApplication::sendPostedEvents();
  }

  static QString text(const QWidget& window, const char* name) {
    const QObject* control = window.findChild<QObject*>(QString::fromUtf8(name));
    EXPECT_NE(control, nullptr) << name;
    if (auto* box = qobject_cast<const QLineEdit*>(control)) return box->text();
    if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
    return {};
  }
  static std::vector<QString> totals(const QWidget& window, const char* other = "透明标签13") {
    std::vector<QString> out;
    for (const char* name : kTotalLabels)
      out.push_back(text(window, name == kTotalLabels[5] ? other : name));
    return out;
  }
  static QTableView* list(const QWidget& window) {
    return window.findChild<QTableView*>("超级列表框1");
  }
  // The list's rows, the given columns of each joined by "|".
  static std::vector<QString> rows(const QWidget& window, std::vector<int> columns = {0, 1, 2, 3}) {
    std::vector<QString> out;
    const QAbstractItemModel* model = list(window)->model();
    for (int r = 0; r < model->rowCount(); ++r) {
      QStringList cells;
      for (int c : columns) cells << model->index(r, c).data().toString();
      out.push_back(cells.join('|'));
    }
    return out;
  }
  static void click(QWidget& window, const char* name) {
    auto* button = window.findChild<QPushButton*>(QString::fromUtf8(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
  }
  static QAction* item(const QWidget& window, const char* menu, const char* name) {
    auto* m = window.findChild<QMenu*>(QString::fromUtf8(menu));
    EXPECT_NE(m, nullptr) << menu;
    return m ? m->findChild<QAction*>(QString::fromUtf8(name)) : nullptr;
  }
  static void select_row(QWidget& window, int row) {
    QTableView* view = list(window);
    view->setCurrentIndex(view->model()->index(row, 0));
  }

  fs::path file(const std::string& name) const { return fs::path(dir.path().toStdString()) / name; }
  // The first sheet of a workbook as rows of texts.
  static std::vector<QStringList> sheet(const fs::path& path) {
    std::map<int, std::map<int, QString>> cells;
    for (const QJsonValue& v : read_xlsx_cells(path)) {
      const QJsonObject c = v.toObject();
      cells[c["row"].toInt()][c["column"].toInt()] = c["value"].toString();
    }
    std::vector<QStringList> out;
    for (auto& [row, columns] : cells) {
      QStringList texts;
      for (auto& [column, value] : columns) texts << value;
      out.push_back(texts);
    }
    return out;
  }

  TestDatabase tdb;
  TestServices tsv{tdb};
  QTemporaryDir dir;
};

TEST_F(SalesWindowsTest, TodaysSalesListEachOrderOnceWithTheDaysFigures) {
  struct Case {
    const char* what;
    std::vector<SalesLine> lines;
    std::vector<QString> rows;
    const char* count;
    const char* amount;
    std::vector<QString> totals;
  };
  const std::vector<Case> kCases = {
      {"every kind, a three-line order, a return and the edges of the day",
       day_of_every_kind(),
       {"A|30|2016-08-11 00:00:00|现金付款", "X|25.5 元|2016-08-11 09:00:00|跨境线上微信付款",
        "R|-3|2016-08-11 09:30:00|现金付款", "B|4|2016-08-11 10:00:00|支付宝付款",
        "C|5|2016-08-11 10:00:00|银联卡付款", "D|6|2016-08-11 10:00:00|会员卡扣款付款",
        "E|7|2016-08-11 10:00:00|微信付款", "F|1.5|2016-08-11 10:00:00|积分付款",
        "G|2|2016-08-11 10:00:00|"},
       "9 单",
       "78 元",
       {"27 元", "4 元", "5 元", "6 元", "7 元", "29 元"}},
      {"a cash sale and a cross-border one",
       {{.order = "1", .amount = "10"},
        {.order = "K", .amount = "25.5 元", .payment = "跨境线上微信付款"}},
       {"1|10|2016-08-11 10:00:00|现金付款", "K|25.5 元|2016-08-11 10:00:00|跨境线上微信付款"},
       "2 单",
       "35.5 元",
       {"10 元", "0 元", "0 元", "0 元", "0 元", "25.5 元"}},
      {"no sales today",
       {{.order = "Y", .time = "2016-08-10 12:00:00"}},
       {},
       "0 单",
       " 元",
       {"0 元", "0 元", "0 元", "0 元", "0 元", "0 元"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    tdb.exec("delete from xsdh");
    add_sales_lines(tdb, c.lines);
    TodaySalesWindow w(tsv.services);
    shown(w);
    EXPECT_EQ(rows(w), c.rows);
    EXPECT_EQ(text(w, "编辑框1"), c.count);
    EXPECT_EQ(text(w, "编辑框2"), c.amount);
    EXPECT_EQ(totals(w), c.totals);
  }
}

TEST_F(SalesWindowsTest, TodaysWindowShowsItsDayKeepsTheIdNumberHiddenAndPassesTheFocusOn) {
  add({{.order = "A", .id_number = "110101199001011234"}});
  TodaySalesWindow w(tsv.services);
  shown(w);
  EXPECT_EQ(w.windowTitle(), "测试小店   当日销售统计");
  EXPECT_EQ(text(w, "编辑框3"), "2016-08-11");
  EXPECT_EQ(rows(w, {0, 4}), std::vector<QString>{"A|110101199001011234"});
  EXPECT_TRUE(list(w)->isColumnHidden(4));

  w.show();
  QApplication::setActiveWindow(&w);
  for (const char* box : {"编辑框1", "编辑框2"}) {
    SCOPED_TRACE(box);
    w.findChild<QLineEdit*>(box)->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), list(w));
  }
}

TEST_F(SalesWindowsTest, TodaysSalesPrintTwoTicketsOnlyWhenTickedAndPrintingIsOn) {
  add({{.order = "A", .amount = "30"},
       {.order = "A", .amount = "30"},
       {.order = "K",
        .amount = "25.5 元",
        .time = "2016-08-11 11:00:00",
        .payment = "跨境线上微信付款"}});
  const ShopSettings settings = tsv.services.settings();
  settings.set_service_phone("400-100");
  settings.set_joining_hotline("400-200");
  settings.set_ticket_printer("TicketPrinter");
  struct Case {
    bool ticked;
    const char* flag;
    std::size_t jobs;
  };
  for (const Case& c :
       {Case{false, "真", 0}, Case{true, "假", 0}, Case{true, "", 0}, Case{true, "真", 2}}) {
    SCOPED_TRACE(std::string(c.ticked ? "ticked, " : "not ticked, ") + c.flag);
    tsv.printer.jobs.clear();
    settings.set_ticket_printing(c.flag);
    TodaySalesWindow w(tsv.services);
    shown(w);
    w.findChild<QCheckBox*>("选择框1")->setChecked(c.ticked);
    click(w, "图形按钮1");
    EXPECT_EQ(tsv.printer.jobs.size(), c.jobs);
  }
  const std::vector<std::string> head = {"收银员：收银员甲", "时间：2016年8月11日6时20分30秒",
                                         "---------------------------"};
  const std::vector<std::string> foot = {"当日销售单数：2 单", "当日销售金额：55.5 元",
                                         "---------------------------", "客服电话：400-100",
                                         "加盟热线：400-200"};
  std::vector<std::string> detail = head;
  for (const char* line :
       {"↓销售单号列表↓", "销售单号：A", "实收：30", "销时：2016-08-11 10:00:00",
        "付款方式：现金付款", "---------------------------", "销售单号：K", "实收：25.5 元",
        "销时：2016-08-11 11:00:00", "付款方式：跨境线上微信付款", "---------------------------"})
    detail.push_back(line);
  detail.insert(detail.end(), foot.begin(), foot.end());
  std::vector<std::string> summary = head;
  summary.insert(summary.end(), foot.begin(), foot.end());
  ASSERT_EQ(tsv.printer.jobs.size(), 2u);
  EXPECT_EQ(tsv.printer.jobs[0].texts(), detail);
  EXPECT_EQ(tsv.printer.jobs[1].texts(), summary);
  EXPECT_EQ(tsv.printer.jobs[0].printer, "TicketPrinter");
  // The plain button under the picture prints the same.
  TodaySalesWindow again(tsv.services);
  shown(again);
  again.findChild<QCheckBox*>("选择框1")->setChecked(true);
  click(again, "按钮1");
  EXPECT_EQ(tsv.printer.jobs.size(), 4u);
}

// The day, the count and the amount are the window's own: its boxes only
// show them, so a text written there changes neither the list nor the
// tickets.
TEST_F(SalesWindowsTest, TodaysSalesListAndPrintTheirOwnDayAndFiguresWhateverTheBoxesShow) {
  add({{.order = "A", .amount = "30"}, {.order = "Y", .amount = "8", .time = "2016-08-10 12:00:00"}});
  const ShopSettings settings = tsv.services.settings();
  settings.set_ticket_printer("TicketPrinter");
  settings.set_ticket_printing("真");
  TodaySalesWindow w(tsv.services);
  shown(w);
  w.findChild<QLineEdit*>("编辑框3")->setText("2016-08-10");
  w.list_todays_sales();
  EXPECT_EQ(rows(w, {0}), std::vector<QString>{"A"});

  w.findChild<QLineEdit*>("编辑框1")->setText("7 单");
  w.findChild<QLineEdit*>("编辑框2")->setText("1 元");
  w.findChild<QCheckBox*>("选择框1")->setChecked(true);
  click(w, "图形按钮1");
  ASSERT_EQ(tsv.printer.jobs.size(), 2u);
  const std::vector<std::string> summary = tsv.printer.jobs[1].texts();
  ASSERT_GE(summary.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(summary.begin() + 3, summary.begin() + 5),
            (std::vector<std::string>{"当日销售单数：1 单", "当日销售金额：30 元"}));
}

TEST_F(SalesWindowsTest, TodaysSalesExportFourColumnsAndCopyTheChosenOrder) {
  add({{.order = "007", .amount = "30", .id_number = "110101"},
       {.order = "K", .amount = "25.5 元", .payment = "跨境线上微信付款"}});
  TodaySalesWindow w(tsv.services);
  shown(w);

  QAction* copy = item(w, "当日销售菜单", "复制当前销售单号 ");
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(item(w, "当日销售菜单", "取消跨境信息"), nullptr);
  copy->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "");  // nothing chosen
  select_row(w, 1);
  copy->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "K");

  tsv.files.answers.push_back(file("今日.xls").string());
  click(w, "图形按钮2");
  EXPECT_EQ(
      sheet(file("今日.xlsx")),
      (std::vector<QStringList>{{"销售单号", "实收", "销售时间", "支付方式"},
                                {"007", "30", "2016-08-11 10:00:00", "现金付款"},
                                {"K", "25.5 元", "2016-08-11 10:00:00", "跨境线上微信付款"}}));
  ASSERT_EQ(tsv.messages.shown.size(), 1u);
  EXPECT_EQ(tsv.messages.shown[0].text, "导出成功!");
  EXPECT_EQ(tsv.messages.shown[0].title, "信息：");
  EXPECT_EQ(tsv.processes.documents, std::vector<std::string>{file("今日.xlsx").string()});

  // Cancelling the dialog does nothing.
  click(w, "按钮2");
  EXPECT_EQ(tsv.messages.shown.size(), 1u);
}

TEST_F(SalesWindowsTest, ADayIsListedWhenAskedForAndAgainTheSame) {
  add({{.order = "A", .amount = "30", .time = "2016-08-01 00:00:00"},
       {.order = "A", .amount = "30", .time = "2016-08-01 00:00:00"},
       {.order = "B", .amount = "4", .time = "2016-08-01 23:59:59", .payment = "微信付款"},
       {.order = "C", .amount = "9", .time = "2016-08-02 00:00:00"}});
  DaySalesWindow w(tsv.services);
  EXPECT_EQ(w.windowTitle(), "测试小店   指定销售统计");
  // Nothing before the first query.
  EXPECT_TRUE(rows(w).empty());
  EXPECT_EQ(text(w, "编辑框1"), "");
  EXPECT_EQ(text(w, "编辑框2"), "");
  EXPECT_EQ(totals(w), std::vector<QString>(6));
  EXPECT_EQ(text(w, "编辑框3"), "2016-08-11");

  w.findChild<QDateEdit*>("日期框1")->setDate(QDate(2016, 8, 1));
  EXPECT_EQ(text(w, "编辑框3"), "2016-08-01");
  for (const char* button : {"图形按钮1", "按钮1"}) {
    SCOPED_TRACE(button);
    click(w, button);
    EXPECT_EQ(rows(w, {0}), (std::vector<QString>{"A", "B"}));
    EXPECT_EQ(text(w, "编辑框1"), "2 单");
    EXPECT_EQ(text(w, "编辑框2"), "34 元");
    EXPECT_EQ(totals(w), (std::vector<QString>{"30 元", "0 元", "0 元", "0 元", "4 元", "0 元"}));
  }
  select_row(w, 1);
  item(w, "指定销售菜单", "复制销售单号")->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "B");

  // A day without sales, exported: the title row alone, and the toast.
  w.findChild<QDateEdit*>("日期框1")->setDate(QDate(2016, 8, 5));
  click(w, "图形按钮1");
  EXPECT_EQ(text(w, "编辑框1"), "0 单");
  EXPECT_EQ(text(w, "编辑框2"), " 元");
  tsv.files.answers.push_back(file("day").string());
  click(w, "图形按钮2");
  EXPECT_EQ(sheet(file("day.xlsx")),
            (std::vector<QStringList>{{"销售单号", "实收", "销售时间", "支付方式"}}));
  EXPECT_EQ(tsv.toast.last_text(), "导出成功！");
  EXPECT_TRUE(tsv.messages.shown.empty());
}

// The hidden "编辑框3" only shows the picked day: the query takes the day
// from the picker, whatever is written into the box.
TEST_F(SalesWindowsTest, TheDayIsTakenFromThePickerNeverFromItsHiddenBox) {
  add({{.order = "A", .amount = "30", .time = "2016-08-01 09:00:00"},
       {.order = "C", .amount = "9", .time = "2016-08-02 09:00:00"}});
  DaySalesWindow w(tsv.services);
  w.findChild<QDateEdit*>("日期框1")->setDate(QDate(2016, 8, 1));
  for (const char* written : {"2016-08-02", ""}) {
    SCOPED_TRACE(written);
    w.findChild<QLineEdit*>("编辑框3")->setText(written);
    click(w, "图形按钮1");
    EXPECT_EQ(rows(w, {0}), std::vector<QString>{"A"});
  }
}

TEST_F(SalesWindowsTest, SalesTotalsFillOnAWorkerAndNeverAClosedWindow) {
  add({{.order = "A", .amount = "30", .time = "2015-01-01 08:00:00"},
       {.order = "A", .amount = "30", .time = "2015-01-01 08:00:00"},
       {.order = "B", .amount = "4", .payment = "支付宝付款"},
       {.order = "K", .amount = "25.5 元", .payment = "跨境本地微信付款"},
       {.order = "R", .amount = "-3", .time = "2016-12-31 10:00:00"}});
  {
    SalesTotalsWindow w(tsv.services);
    shown(w);
    EXPECT_EQ(w.windowTitle(), "测试小店   销售总计");
    EXPECT_TRUE(rows(w).empty());  // shown at once, before the reading ends
    EXPECT_EQ(text(w, "编辑框1"), "");
    finish_report_work();
    EXPECT_EQ(rows(w, {0, 1}), (std::vector<QString>{"A|30", "B|4", "K|25.5 元", "R|-3"}));
    EXPECT_EQ(text(w, "编辑框1"), "4 单");
    EXPECT_EQ(text(w, "编辑框2"), "56.5 元");
    EXPECT_EQ(totals(w),
              (std::vector<QString>{"27 元", "4 元", "0 元", "0 元", "0 元", "25.5 元"}));

    select_row(w, 2);
    item(w, "销售总计菜单", "复制销售单号")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "K");
    tsv.files.answers.push_back(file("all.xlsx").string());
    click(w, "图形按钮2");
    EXPECT_EQ(sheet(file("all.xlsx")).size(), 5u);
    EXPECT_EQ(tsv.messages.last_text(), "导出成功!");
  }
  // Closed before its reading ends: the result goes nowhere.
  auto* closed = new SalesTotalsWindow(tsv.services);
  shown(*closed);
  delete closed;
  finish_report_work();
}

// A sales window opened with the database gone, read as it opens (on the
// window thread, or on a worker): the failure is told, and no "0 单", no
// amount and no "0 元" stand as the figures of a day without sales.
TEST_F(SalesWindowsTest, ASalesWindowReadAsItOpensTellsAFailedReadAndShowsNoFigures) {
  add({{.order = "A", .amount = "30"}});
  struct Case {
    const char* what;
    std::function<std::unique_ptr<SalesListWindow>()> open;
  };
  const Case kCases[] = {
      {"today", [&] { return std::make_unique<TodaySalesWindow>(tsv.services); }},
      {"all time", [&] { return std::make_unique<SalesTotalsWindow>(tsv.services); }},
  };
  const DbTimeLimit quick(DbTimeLimits{0ms, 0ms, 300ms});
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    for (const DbHandle& gone : {DbHandle(), connection_whose_server_is_gone(tdb.store_name())}) {
      tsv.databases.store_db.replace(gone);
      // The read goes on a connection of its own to the same place: what
      // the slot's connection says to a statement there is what it tells.
      if (gone) db_query(gone, "select 1");
      tsv.messages.shown.clear();
      const std::unique_ptr<SalesListWindow> w = c.open();
      shown(*w);
      finish_report_work();
      ASSERT_EQ(tsv.messages.shown.size(), 1u);
      EXPECT_EQ(tsv.messages.shown[0].text,
                "无法查询销售记录，请稍后重试：" +
                    (gone ? db_failure_text(db_last_error(gone)) : std::string("数据库未连接")));
      EXPECT_TRUE(rows(*w).empty());
      EXPECT_EQ(text(*w, "编辑框1"), "");
      EXPECT_EQ(text(*w, "编辑框2"), "");
      EXPECT_EQ(totals(*w), std::vector<QString>(6));
    }
  }
}

// A query the database did not answer keeps what the window showed: the
// orders, the count, the amount and the totals of the query before.
TEST_F(SalesWindowsTest, ADayOrRangeQueryTheDatabaseDidNotAnswerKeepsWhatWasShown) {
  add({{.order = "A", .amount = "30", .time = "2016-08-11 09:00:00"},
       {.order = "B", .amount = "4", .time = "2016-08-11 10:00:00", .payment = "微信付款"}});
  struct Case {
    const char* what;
    std::function<std::unique_ptr<SalesListWindow>()> open;
    const char* other;  // the value label of the other kinds
  };
  const Case kCases[] = {
      {"a day", [&] { return std::make_unique<DaySalesWindow>(tsv.services); }, "透明标签13"},
      {"a range", [&] { return std::make_unique<DateRangeSalesWindow>(tsv.services); },
       "透明标签15"},
  };
  const std::vector<QString> shown_totals = {"30 元", "0 元", "0 元", "0 元", "4 元", "0 元"};
  const DbTimeLimit quick(DbTimeLimits{0ms, 0ms, 300ms});
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    tsv.databases.store_db.replace(tdb.connect_store());
    const std::unique_ptr<SalesListWindow> w = c.open();
    click(*w, "图形按钮1");
    ASSERT_EQ(rows(*w, {0}), (std::vector<QString>{"A", "B"}));

    tsv.databases.store_db.replace(connection_whose_server_is_gone(tdb.store_name()));
    tsv.messages.shown.clear();
    click(*w, "图形按钮1");
    ASSERT_EQ(tsv.messages.shown.size(), 1u);
    EXPECT_TRUE(tsv.messages.shown[0].text.starts_with("无法查询销售记录，请稍后重试："));
    EXPECT_EQ(rows(*w, {0}), (std::vector<QString>{"A", "B"}));
    EXPECT_EQ(text(*w, "编辑框1"), "2 单");
    EXPECT_EQ(text(*w, "编辑框2"), "34 元");
    EXPECT_EQ(totals(*w, c.other), shown_totals);
  }
}

// A report reads on a connection of its own, never the till's: while its
// read waits on the server (the sales table locked by another session), a
// statement of the window thread on the store connection, as a sale sends
// it, is answered at once, and the report is filled once the lock goes.
// The please-wait notice is up while it reads, save for the sales totals,
// which read without it; it goes once the report is filled.
TEST_F(SalesWindowsTest, AReportReadingLeavesTheStoreConnectionFreeForTheTill) {
  add({{.order = "A", .amount = "30"}});
  struct Case {
    const char* what;
    std::function<std::unique_ptr<QWidget>()> open;
    std::vector<QString> listed;  // the first column, once read
    bool notice;                  // the please-wait notice is up while it reads
  };
  const Case kCases[] = {
      {"today's sales, read apart",
       [&] { return std::make_unique<TodaySalesWindow>(tsv.services); }, {"A"}, true},
      {"sales totals, on a worker",
       [&] { return std::make_unique<SalesTotalsWindow>(tsv.services); }, {"A"}, false},
      {"profit, on a worker", [&] { return std::make_unique<ProfitWindow>(tsv.services); },
       {"6901"}, true},
  };
  tsv.please_wait.delay = 0;
  const DbHandle store = tsv.databases.store_db;
  const DbHandle watcher = tdb.connect_store();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const DbHandle holder = tdb.connect_store();
    ASSERT_TRUE(db_execute(holder, "lock tables xsdh write"));
    long long reader = 0;  // the server's id of the connection the report reads on
    bool store_answered = false;
    bool released = false;
    bool looking = false;  // a look's statements may serve the windows, this timer too
    bool notice_seen = false;
    // On the window thread, as the till's timers run while a report reads:
    // once the report's read waits for the table, the store connection is
    // asked something within a sale's trip, and the table let go.
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
      const ReentryGuard once(looking);
      if (released || !once) return;
      notice_seen = notice_seen || tsv.please_wait.visible;
      DbRows waiting = db_query(
          watcher,
          "select id from information_schema.processlist where id<>connection_id() and"
          " state like 'Waiting for table%' and info like '%from xsdh%'");
      if (!waiting || !db_read_field(waiting, "id", reader)) return;
      {
        const DbTimeLimit sale_trip(DbTimeLimits{1000ms, 1000ms, 300ms});
        store_answered = static_cast<bool>(db_query(store, "select count(*) from spzj"));
      }
      db_execute(holder, "unlock tables");
      released = true;
    });
    look.start();
    const std::unique_ptr<QWidget> w = c.open();
    shown(*w);  // a read apart returns once read, a worker reads on
    QEventLoop loop;
    QTimer until_released;
    QObject::connect(&until_released, &QTimer::timeout, [&] {
      if (released) loop.quit();
    });
    until_released.start(10);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    if (!released) loop.exec();
    look.stop();
    ASSERT_TRUE(released) << "the report's read was never seen waiting for the table";
    finish_report_work();
    EXPECT_NE(reader, static_cast<long long>(store->server_id()));
    EXPECT_TRUE(store_answered) << db_failure_text(db_last_error(store));
    EXPECT_EQ(rows(*w, {0}), c.listed);
    EXPECT_EQ(notice_seen, c.notice);
    EXPECT_FALSE(tsv.please_wait.visible);
  }
}

TEST_F(SalesWindowsTest, ADateRangeIncludesItsWholeEndDay) {
  add({{.order = "before", .time = "2016-07-31 23:59:59"},
       {.order = "first", .time = "2016-08-01 00:00:00", .payment = "积分付款"},
       {.order = "end-day", .time = "2016-08-31 10:00:00"},
       {.order = "after", .time = "2016-09-01 00:00:00"}});
  DateRangeSalesWindow w(tsv.services);
  EXPECT_EQ(w.windowTitle(), "测试小店   销售日期段查询");
  EXPECT_EQ(w.range_start_text(), "2016-8-1");  // the month so far
  EXPECT_EQ(w.range_end_text(), "2016-8-11");
  w.findChild<QDateEdit*>("日期框2")->setDate(QDate(2016, 8, 31));
  EXPECT_EQ(w.range_end_text(), "2016-8-31");

  // Only the picture button queries.
  for (const char* dead : {"按钮1", "按钮2", "图形按钮2", "按钮3", "图形按钮3"}) click(w, dead);
  EXPECT_TRUE(rows(w).empty());
  click(w, "图形按钮1");
  EXPECT_EQ(rows(w, {0}), (std::vector<QString>{"first", "end-day"}));
  EXPECT_EQ(totals(w, "透明标签15"),
            (std::vector<QString>{"10 元", "0 元", "0 元", "0 元", "0 元", "10 元"}));
  EXPECT_EQ(text(w, "透明标签16"), "无码收银：");
  for (const char* dead : {"按钮1", "按钮2", "图形按钮2", "按钮3", "图形按钮3"}) click(w, dead);
  EXPECT_EQ(rows(w, {0}), (std::vector<QString>{"first", "end-day"}));
  EXPECT_TRUE(tsv.files.asked.empty());

  // A start after the end lists nothing.
  w.findChild<QDateEdit*>("日期框1")->setDate(QDate(2016, 9, 2));
  click(w, "图形按钮1");
  EXPECT_EQ(text(w, "编辑框1"), "0 单");
}

class ProfitWindowTest : public SalesWindowsTest {
 protected:
  void SetUp() override {
    SalesWindowsTest::SetUp();
    add_profit_lines(tdb);
  }
  std::vector<QString> sums(const QWidget& w, std::initializer_list<const char*> names) {
    std::vector<QString> out;
    for (const char* name : names) out.push_back(text(w, name));
    return out;
  }
  std::vector<QString> all_sums(const QWidget& w) {
    return sums(w, {"编辑框2", "编辑框1", "编辑框3"});
  }
  std::vector<QString> selection_sums(const QWidget& w) {
    return sums(w, {"编辑框8", "编辑框7", "编辑框6"});
  }
};

TEST_F(ProfitWindowTest, OpensWithAllSalesAndEachQueryFillsItsOwnSums) {
  ProfitWindow w(tsv.services);
  shown(w);
  EXPECT_EQ(w.windowTitle(), "测试小店   利润计算");
  finish_report_work();
  EXPECT_EQ(rows(w, {0, 1, 2, 3, 4, 5, 6}),
            (std::vector<QString>{"6901|可乐|2|3.5|5|13|3", "6902|[赠品]雪碧|1|2|3|13|0",
                                  "6903|面包|1||3|13|3", "6901|可乐|-1|3|5|-5|-2"}));
  EXPECT_EQ(all_sums(w), (std::vector<QString>{"8.5 元", "16 元", "4 元"}));
  EXPECT_EQ(selection_sums(w), std::vector<QString>(3));

  w.findChild<QLineEdit*>("编辑框5")->setText("P1");
  click(w, "图形按钮2");
  EXPECT_EQ(text(w, "编辑框5"), "");
  finish_report_work();
  EXPECT_EQ(rows(w, {0, 5, 6}), (std::vector<QString>{"6901|10|3", "6902|0|0", "6903|3|3"}));
  EXPECT_EQ(selection_sums(w), (std::vector<QString>{"5.5 元", "11 元", "6 元"}));
  EXPECT_EQ(all_sums(w), (std::vector<QString>{"8.5 元", "16 元", "4 元"}));

  w.findChild<QLineEdit*>("编辑框4")->setText("6901");
  click(w, "按钮1");
  EXPECT_EQ(text(w, "编辑框4"), "");
  finish_report_work();
  EXPECT_EQ(rows(w, {0, 6}), (std::vector<QString>{"6901|3", "6901|-2"}));
  EXPECT_EQ(selection_sums(w), (std::vector<QString>{"6.5 元", "10 元", "1 元"}));

  // A barcode nobody sold: " 元" alone.
  w.findChild<QLineEdit*>("编辑框4")->setText("0000");
  click(w, "图形按钮1");
  finish_report_work();
  EXPECT_TRUE(rows(w).empty());
  EXPECT_EQ(selection_sums(w), std::vector<QString>(3, " 元"));

  // The date query takes the whole end day.
  w.findChild<QDateEdit*>("日期框1")->setDate(QDate(2016, 8, 2));
  w.findChild<QDateEdit*>("日期框2")->setDate(QDate(2016, 8, 31));
  EXPECT_EQ(w.range_start_text(), "2016-8-2");
  EXPECT_EQ(w.range_end_text(), "2016-8-31");
  click(w, "图形按钮5");
  finish_report_work();
  EXPECT_EQ(rows(w, {0, 6}), std::vector<QString>{"6901|-2"});
}

TEST_F(ProfitWindowTest, TheListShowsTheLastQueryAskedForWhicheverEndsFirst) {
  ProfitWindow w(tsv.services);  // all sales, still reading
  shown(w);
  w.findChild<QLineEdit*>("编辑框5")->setText("P2");
  click(w, "按钮2");
  click(w, "图形按钮3");  // all sales again
  w.findChild<QLineEdit*>("编辑框5")->setText("P1");
  click(w, "按钮2");
  finish_report_work();
  EXPECT_EQ(rows(w, {0}), (std::vector<QString>{"6901", "6902", "6903"}));
  EXPECT_EQ(selection_sums(w), (std::vector<QString>{"5.5 元", "11 元", "6 元"}));
  EXPECT_EQ(all_sums(w), (std::vector<QString>{"8.5 元", "16 元", "4 元"}));
}

TEST_F(ProfitWindowTest, ExportsWhatTheListShowsUnderItsSevenTitles) {
  ProfitWindow w(tsv.services);
  shown(w);
  finish_report_work();
  w.findChild<QLineEdit*>("编辑框5")->setText("P2");
  click(w, "按钮2");
  finish_report_work();
  tsv.files.answers.push_back(file("profit.xlsx").string());
  click(w, "图形按钮4");
  EXPECT_EQ(
      sheet(file("profit.xlsx")),
      (std::vector<QStringList>{{"商品条码", "商品名称", "数量", "进价", "售价", "实收", "利润"},
                                {"6901", "可乐", "-1", "3", "5", "-5", "-2"}}));
  EXPECT_EQ(tsv.messages.last_text(), "导出成功!");
  // Closed while reading: nothing reaches it, and its notice goes with it.
  tsv.please_wait.delay = 0;
  auto* closed = new ProfitWindow(tsv.services);
  shown(*closed);
  delete closed;
  EXPECT_FALSE(tsv.please_wait.visible);
  finish_report_work();
}

// A profit query the database did not answer (read on a worker) is told,
// and changes nothing: the lines and the sums shown stay, and the text
// typed comes back to its box.
TEST_F(ProfitWindowTest, AQueryTheDatabaseDidNotAnswerKeepsTheListTheSumsAndTheTextTyped) {
  ProfitWindow w(tsv.services);
  shown(w);
  finish_report_work();
  w.findChild<QLineEdit*>("编辑框5")->setText("P2");
  click(w, "按钮2");
  finish_report_work();
  const std::vector<QString> listed = {"6901|-2"};
  ASSERT_EQ(rows(w, {0, 6}), listed);
  const std::vector<QString> all = all_sums(w), selection = selection_sums(w);

  tsv.databases.store_db.replace(connection_whose_server_is_gone(tdb.store_name()));
  struct Case {
    const char* what;
    const char* box;  // typed into, "" for none
    const char* button;
  };
  const Case kCases[] = {
      {"an order", "编辑框5", "按钮2"},
      {"a barcode", "编辑框4", "图形按钮1"},
      {"a date range", "", "图形按钮5"},
      {"all sales", "", "图形按钮3"},
  };
  // The failure is told once the notice has gone, not under it.
  bool notice_at_tell = false;
  tsv.messages.on_ask = [&](const auto&) { notice_at_tell = tsv.please_wait.visible; };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    tsv.messages.shown.clear();
    if (*c.box) w.findChild<QLineEdit*>(c.box)->setText("P1");
    click(w, c.button);
    finish_report_work();
    EXPECT_FALSE(notice_at_tell);
    EXPECT_FALSE(tsv.please_wait.visible);
    ASSERT_EQ(tsv.messages.shown.size(), 1u);
    EXPECT_TRUE(tsv.messages.shown[0].text.starts_with("无法查询销售记录，请稍后重试："))
        << tsv.messages.shown[0].text;
    EXPECT_EQ(rows(w, {0, 6}), listed);
    EXPECT_EQ(all_sums(w), all);
    EXPECT_EQ(selection_sums(w), selection);
    if (*c.box) EXPECT_EQ(text(w, c.box), "P1");
  }
}

// A box told while a read still holds the please-wait notice (利润计算's
// read over all sales, waiting for a table another session has locked)
// comes over the notice, never under it: the notice steps aside while the
// box is up, comes back once it has closed for the read still out, and
// goes when that read is done.
TEST_F(ProfitWindowTest, NoBoxComesUpUnderThePleaseWaitNotice) {
  tsv.please_wait.delay = 0;
  const DbHandle store = tsv.databases.store_db;
  struct Case {
    const char* what;
    // Brings up at least one box while the profit window reads.
    std::function<void(ProfitWindow&)> tell;
  };
  const Case kCases[] = {
      {"a second query of the same window fails",
       [&](ProfitWindow& w) {
         tsv.databases.store_db.replace(connection_whose_server_is_gone(tdb.store_name()));
         w.findChild<QLineEdit*>("编辑框5")->setText("P1");
         click(w, "按钮2");
         EXPECT_TRUE(QTest::qWaitFor([&] { return !tsv.messages.shown.empty(); }, 10000));
       }},
      {"today's sales fail to read meanwhile",
       [&](ProfitWindow&) {
         tsv.databases.store_db.replace(connection_whose_server_is_gone(tdb.store_name()));
         TodaySalesWindow today(tsv.services);
         shown(today);
       }},
      {"a question asked in the middle of a wait",
       [&](ProfitWindow&) {
         PleaseWait wait(tsv.please_wait, tsv.databases, PleaseWait::Show::AtOnce);
         EXPECT_EQ(tsv.services.messages.ask("继续吗？", kNoticeTitle, Buttons::YesNo,
                                             Icon::Question),
                   answer::kYes);
         // Back for the wait and the read.
         EXPECT_TRUE(tsv.please_wait.visible);
       }},
  };
  std::vector<bool> notice_at_box;
  tsv.messages.on_ask = [&](const auto&) { notice_at_box.push_back(tsv.please_wait.visible); };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    tsv.databases.store_db.replace(store);
    tsv.messages.shown.clear();
    notice_at_box.clear();
    const DbHandle holder = tdb.connect_store();
    ASSERT_TRUE(db_execute(holder, "lock tables xsdh write"));
    ProfitWindow w(tsv.services);
    shown(w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tsv.please_wait.visible; }, 2000));
    c.tell(w);
    EXPECT_FALSE(notice_at_box.empty());
    EXPECT_EQ(std::count(notice_at_box.begin(), notice_at_box.end(), true), 0)
        << "a box came up under the notice";
    // The read over all sales is still out: the notice is back for it.
    EXPECT_TRUE(tsv.please_wait.visible);
    ASSERT_TRUE(db_execute(holder, "unlock tables"));
    finish_report_work();
    EXPECT_FALSE(tsv.please_wait.visible);
    EXPECT_EQ(all_sums(w), (std::vector<QString>{"8.5 元", "16 元", "4 元"}));
  }
}

// The windows of an export made while 利润计算 reads (its notice up) come
// over the notice, as its boxes do: the save dialog and the progress window
// each come up with the notice down, and the notice is back after them for
// the read still out.
TEST_F(ProfitWindowTest, AnExportsWindowsComeOverThePleaseWaitNotice) {
  tsv.please_wait.delay = 0;
  ProfitWindow w(tsv.services);
  shown(w);
  finish_report_work();
  const DbHandle holder = tdb.connect_store();
  ASSERT_TRUE(db_execute(holder, "lock tables xsdh write"));
  click(w, "图形按钮3");  // all sales again, waiting for the lock
  ASSERT_TRUE(QTest::qWaitFor([&] { return tsv.please_wait.visible; }, 2000));

  std::vector<bool> notice_at_dialog, notice_at_progress;
  tsv.files.answers.push_back(file("during_read.xlsx").string());
  tsv.files.on_ask = [&](const auto&) { notice_at_dialog.push_back(tsv.please_wait.visible); };
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (dynamic_cast<ExportProgressWindow*>(window) && window->isVisible())
        notice_at_progress.push_back(tsv.please_wait.visible);
  });
  look.start(0);
  click(w, "图形按钮4");
  look.stop();
  tsv.files.on_ask = nullptr;
  EXPECT_EQ(notice_at_dialog, std::vector<bool>{false}) << "the save dialog came up under the notice";
  ASSERT_FALSE(notice_at_progress.empty());
  EXPECT_EQ(std::count(notice_at_progress.begin(), notice_at_progress.end(), true), 0)
      << "the progress window came up under the notice";
  EXPECT_EQ(tsv.messages.last_text(), "导出成功!");
  EXPECT_TRUE(fs::exists(file("during_read.xlsx")));
  // The read over all sales is still out: the notice is back for it.
  EXPECT_TRUE(tsv.please_wait.visible);
  ASSERT_TRUE(db_execute(holder, "unlock tables"));
  finish_report_work();
  EXPECT_FALSE(tsv.please_wait.visible);
  EXPECT_EQ(all_sums(w), (std::vector<QString>{"8.5 元", "16 元", "4 元"}));
}

TEST_F(SalesWindowsTest, TheTillsSalesMenuOpensTheReportsForTheAdministratorOnly) {
  register_program_windows(tsv.windows, tsv.services);
  tsv.opener.on_open = [](QDialog& d) { d.close(); };
  struct Case {
    const char* item;
    const char* window;
  };
  const Case kCases[] = {{"当日销售", "TodaySalesWindow"},
                         {"查询指定销售", "DaySalesWindow"},
                         {"销售总计", "SalesTotalsWindow"},
                         {"日期段查询", "DateRangeSalesWindow"},
                         {"利润计算", "ProfitWindow"}};
  auto till = std::make_unique<CashierWindow>(tsv.services);
  auto entry = [&](const char* name) { return till->findChild<QAction*>(QString::fromUtf8(name)); };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.item);
    ASSERT_NE(entry(c.item), nullptr);
    entry(c.item)->trigger();
    ASSERT_FALSE(tsv.opener.opened.empty());
    EXPECT_EQ(tsv.opener.opened.back(), c.window);
  }
  EXPECT_FALSE(entry("销售总计")->isVisible());

  tsv.session.role = "收银员";
  tsv.opener.opened.clear();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.item);
    tsv.toast.texts = {"-"};
    entry(c.item)->trigger();
    EXPECT_EQ(tsv.toast.last_text(), "对不起，您没有使用权限！");
  }
  EXPECT_TRUE(tsv.opener.opened.empty());
}

}  // namespace
}  // namespace kasvel
