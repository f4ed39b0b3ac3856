// Measures the sales reports as the shop owner waits for them, on 1,000,000
// sales lines (three to an order) over the two years up to the end of today:
// today's sales, a chosen day and a one-month range, each through its
// window's own routine until the list, the two boxes and the six labels are
// filled and drawn. Beside each, the yardstick: the same indexed range
// SELECT through the client library alone plus a plain QTreeWidget of the
// rows the window lists, in the same run, in turns. Prints min and median of
// 5 for both, the ratio of the medians, and the heap a window holds for its
// rows next to what the plain list holds for the same rows. Then the two
// whole-table reports, read on their workers: how long until they are
// filled, and the longest the window thread was held up while they read and
// when their result arrived.
//
// Needs a MariaDB server (bench/run.sh starts a throwaway one) and a screen
// (bench/run.sh starts Xvfb).

#include "bench_common.h"
#include "bench_services.h"
#include "database.h"
#include "date_range_sales_window.h"
#include "day_sales_window.h"
#include "gbk.h"
#include "profit_window.h"
#include "sales_totals_window.h"
#include "shop_settings.h"
#include "today_sales_window.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <mysql.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

using namespace kasvel;
using namespace kasvel::bench;

constexpr int kLines = 1000000;
constexpr int kRounds = 5;
DbHandle g_db;

bool prepare(const char* host, const char* schema) {
  g_db = fresh_database(host, schema, "bench_reports");
  if (!g_db) return false;
  // Order k (three lines) is sold k / orders of the way through the two
  // years that end with today; the payment kinds take turns.
  const std::string orders = std::to_string(kLines / 3 + 1);
  return db_execute(
      g_db,
      "insert into xsdh (xsdh7,sptm7,spmc7,yj7,zk7,sl7,xj7,xiaoji7,ssk7,hyxm7,hydj7,gsye7,gsjf7,"
      "xssj7,syyxm7,hykh7,fkfs7,spjj7) select concat('2016', lpad(seq div 3, 12, '0')),"
      " concat('69', 10000000000 + (seq mod 5000) * 7919), concat('商品', seq mod 5000),"
      " '12.5', '1', '2', '12.5', '25', cast(((seq div 3) mod 300) * 0.5 as char), '姓名',"
      " '普通客户', '0', '0', curdate() + interval 1 day - interval 730 day"
      " + interval ((seq div 3) * 63072000 div " +
          orders +
          ") second, 'bench', '',"
          " elt((seq div 3) mod 6 + 1, '现金付款', '支付宝付款', '银联卡付款', '会员卡扣款付款',"
          " '微信付款', '无码收银方式付款'), '9' from seq_0_to_" +
          std::to_string(kLines - 1));
}

std::size_t heap_in_use() { return mallinfo2().uordblks; }

// A plain list like the window's: the same place, size, font, columns and
// column widths, in a window of its own.
QTreeWidget* make_plain_list(const QWidget& window) {
  const QTableView* shown = window.findChild<QTableView*>("超级列表框1");
  auto* frame = new QWidget(nullptr, Qt::Window);
  frame->setGeometry(window.geometry());
  auto* list = new QTreeWidget(frame);
  list->setGeometry(shown->geometry());
  list->setFont(shown->font());
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  const int columns = shown->model()->columnCount();
  list->setColumnCount(columns);
  for (int c = 0; c < columns; ++c) {
    list->setColumnWidth(c, shown->columnWidth(c));
    list->setColumnHidden(c, shown->isColumnHidden(c));
  }
  frame->show();
  return list;
}

// The bare yardstick: the statement through the client library, the rows
// of the window's list (the first line of each order) into the plain list.
void bare_fill(QTreeWidget* list, const std::string& sql) {
  list->clear();
  MYSQL* mysql = g_db->raw();
  mysql_real_query(mysql, sql.data(), sql.size());
  MYSQL_RES* res = mysql_store_result(mysql);
  if (!res) return;
  const unsigned fields = mysql_num_fields(res);
  QSet<QString> listed;
  QList<QTreeWidgetItem*> items;
  while (MYSQL_ROW row = mysql_fetch_row(res)) {
    QStringList texts;
    for (unsigned f = 1; f < fields; ++f)
      texts << QString::fromStdString(gbk_to_utf8(row[f] ? row[f] : ""));
    if (listed.contains(texts[0])) continue;
    listed.insert(texts[0]);
    items << new QTreeWidgetItem(texts);
  }
  mysql_free_result(res);
  list->addTopLevelItems(items);
}

struct Case {
  const char* what;
  SalesListWindow* window;
  std::function<void()> fill;  // the window's own routine
  std::string sql;             // the statement it sends
};

void measure(const Case& c) {
  QTreeWidget* plain = make_plain_list(*c.window);
  std::vector<double> ours, bare;
  QElapsedTimer clock;
  // A round first that is not counted: both then read from a warm server.
  c.fill();
  bare_fill(plain, c.sql);
  for (int round = 0; round < kRounds; ++round) {
    c.window->show_sales({});
    QCoreApplication::processEvents();
    clock.start();
    c.fill();
    QCoreApplication::processEvents();
    ours.push_back(clock.nsecsElapsed() / 1e6);

    plain->clear();
    QCoreApplication::processEvents();
    clock.start();
    bare_fill(plain, c.sql);
    QCoreApplication::processEvents();
    bare.push_back(clock.nsecsElapsed() / 1e6);
  }
  // The heap each list holds for its rows, measured from empty.
  c.window->show_sales({});
  const std::size_t before_ours = heap_in_use();
  c.fill();
  const std::size_t ours_bytes = heap_in_use() - before_ours;
  plain->clear();
  const std::size_t before_bare = heap_in_use();
  bare_fill(plain, c.sql);
  const std::size_t bare_bytes = heap_in_use() - before_bare;

  const std::size_t orders = c.window->shown_orders()->rows();
  std::printf("%-14s %7zu %9.2f %9.2f %9.2f %9.2f %7.2f %10zu %10zu\n", c.what, orders,
              *std::min_element(ours.begin(), ours.end()), median(ours),
              *std::min_element(bare.begin(), bare.end()), median(bare),
              median(ours) / median(bare), ours_bytes / 1024, bare_bytes / 1024);
  delete plain->window();
}

// Opens a whole-table report and waits for its worker, ticking a timer on
// the window thread meanwhile: the longest gap between two ticks is how
// long the window could not react.
template <typename Window, typename Signal>
void measure_worker(const char* what, BenchServices& bench, Signal shown) {
  QElapsedTimer clock;
  clock.start();
  Window window(bench.services);
  window.show();
  QEventLoop loop;
  bool filled = false;
  qint64 filled_at = 0;
  QObject::connect(&window, shown, &loop, [&] {
    filled = true;
    filled_at = clock.elapsed();
  });
  // The window drawn for the first time, as the worker reads on.
  QCoreApplication::processEvents();
  const qint64 drawn = clock.elapsed();
  qint64 last = drawn;
  qint64 reading = 0;  // the longest gap while the worker reads
  qint64 showing = 0;  // and from the result's arrival to the next tick
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    if (!filled)
      reading = std::max(reading, now - last);
    else if (!showing)
      showing = now - last;
    last = now;
    if (showing) loop.quit();
  });
  tick.start(5);
  loop.exec();
  std::printf(
      "%-14s shown after %4lld ms, filled after %6lld ms; window thread held up at most %4lld ms "
      "while reading, %4lld ms to show the result\n",
      what, static_cast<long long>(drawn), static_cast<long long>(filled_at),
      static_cast<long long>(reading), static_cast<long long>(showing));
}

std::string range_sql(const std::string& columns, const std::string& first,
                      const std::string& last) {
  return "select xsdhid7," + columns + " from xsdh where xssj7>='" + first +
         "' and xssj7<date_add('" + last + "',interval 1 day) order by xsdhid7";
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::printf("preparing %d sales lines...\n", kLines);
  if (!prepare_from_environment(prepare)) return 1;
  std::filesystem::path run = std::filesystem::temp_directory_path() / "kasvel_reports_bench";
  std::filesystem::create_directories(run);
  ShopSettings(run).set_shop_name("测试小店");
  BenchServices bench;
  bench.session.run_dir = run;
  bench.databases.store_db.replace(g_db);

  const DateTime now = bench.clock.now();
  const QDate today(now.year, now.month, now.day);
  const QDate day = today.addDays(-100);
  const QDate month_start = QDate(today.year(), today.month(), 1).addMonths(-6);
  const QDate month_end = month_start.addMonths(1).addDays(-1);
  auto iso = [](QDate d) { return d.toString("yyyy-MM-dd").toStdString(); };
  auto bound = [](QDate d) { return d.toString("yyyy-M-d").toStdString(); };

  TodaySalesWindow today_window(bench.services);
  DaySalesWindow day_window(bench.services);
  day_window.findChild<QDateEdit*>("日期框1")->setDate(day);
  DateRangeSalesWindow range_window(bench.services);
  range_window.findChild<QDateEdit*>("日期框1")->setDate(month_start);
  range_window.findChild<QDateEdit*>("日期框2")->setDate(month_end);
  for (QWidget* w : std::initializer_list<QWidget*>{&today_window, &day_window, &range_window}) {
    w->move(0, 0);
    w->show();
  }
  QCoreApplication::processEvents();

  const std::string sales = "xsdh7,ssk7,xssj7,fkfs7";
  const Case cases[] = {
      {"today", &today_window, [&] { today_window.list_todays_sales(); },
       range_sql(sales + ",sfz_sfzh", iso(today), iso(today))},
      {"chosen day", &day_window, [&] { day_window.query_day_sales(); },
       range_sql(sales, iso(day), iso(day))},
      {"one month", &range_window, [&] { range_window.query_range_sales(); },
       range_sql(sales, bound(month_start), bound(month_end))},
  };
  std::printf("%-14s %7s %9s %9s %9s %9s %7s %10s %10s\n", "", "orders", "ours min", "ours med",
              "bare min", "bare med", "ratio", "ours KiB", "plain KiB");
  for (const Case& c : cases) measure(c);

  measure_worker<SalesTotalsWindow>("sales totals", bench, &SalesTotalsWindow::sales_totals_shown);
  measure_worker<ProfitWindow>("profit", bench, &ProfitWindow::profit_shown);

  bench.databases.store_db.replace(nullptr);
  db_execute(g_db, "drop database bench_reports");
  std::filesystem::remove_all(run);
  return 0;
}
