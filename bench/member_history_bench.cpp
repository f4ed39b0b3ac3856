// Measures the purchase history of a member with 10,000 sales rows (3,334
// orders of three lines) among 100,000 rows of other members, as the cashier
// waits for it: from opening the window until its orders are drawn. Beside
// it, the yardstick: the bare SELECT of the member's rows through the client
// library plus a plain QTreeWidget of the same size that shows as many
// rows, until drawn. Prints the ratio.
//
// Meant for a 1920 × 1080 X screen (bench/run.sh starts Xvfb); needs a
// MariaDB server (bench/run.sh starts a throwaway one).

#include "bench_common.h"
#include "bench_services.h"
#include "member_purchases_window.h"
#include "paint_watcher.h"
#include "shop_settings.h"
#include "sql_quote.h"

#include <QApplication>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using namespace kasvel;
using namespace kasvel::bench;

constexpr int kMemberRows = 10000;
constexpr int kOtherRows = 100000;
constexpr int kLinesPerOrder = 3;
constexpr int kOrders = (kMemberRows + kLinesPerOrder - 1) / kLinesPerOrder;
DbHandle g_db;
BenchServices* g_services = nullptr;

bool insert_rows(int count, const std::function<std::string(int)>& values) {
  const std::string head =
      "insert into xsdh (xsdh7,sptm7,spmc7,yj7,zk7,sl7,xj7,xiaoji7,ssk7,hyxm7,hydj7,gsye7,gsjf7,"
      "xssj7,syyxm7,hykh7,fkfs7,spjj7) values ";
  for (int start = 0; start < count; start += 2000) {
    std::string sql = head;
    for (int i = start; i < std::min(count, start + 2000); ++i)
      sql += (i > start ? "," : "") + values(i);
    if (!db_execute(g_db, sql)) return false;
  }
  return true;
}

std::string sale_row(const std::string& order, const std::string& card, int i) {
  return "(" + sql_text(order) + "," + sql_text(code_of(i % 5000)) + "," +
         sql_text("商品" + std::to_string(i % 5000)) + ",'12.5','1','2','12.5','25','75','会员',"
         "'金卡','100','20','2016-08-11 06:20:30','收银员'," + sql_text(card) + ",'现金付款','9')";
}

bool prepare(const char* host, const char* schema) {
  g_db = fresh_database(host, schema, "bench_history");
  if (!g_db) return false;
  // The member's orders and, interleaved in time, everybody else's.
  return insert_rows(kOtherRows,
                     [](int i) {
                       return sale_row("O" + std::to_string(i / kLinesPerOrder),
                                       "M" + std::to_string(2 + i % 997), i);
                     }) &&
         insert_rows(kMemberRows, [](int i) {
           return sale_row("H" + std::to_string(i / kLinesPerOrder), "M1", i);
         });
}

// Waits, without spinning (the worker needs the processor meanwhile), until
// the window's orders are in the list and its first row is drawn; then,
// off the clock, checks the orders and closes the window.
void until_drawn_then_close(benchmark::State& state, QWidget* window, QTreeWidget* list,
                            const PaintWatcher& watcher, const bool& orders_in) {
  while (!orders_in || !watcher.drawn(0))
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  state.PauseTiming();
  if (list->topLevelItemCount() != kOrders) state.SkipWithError("wrong number of orders");
  delete window;
  QCoreApplication::processEvents();
  state.ResumeTiming();
}

void BM_MemberHistory(benchmark::State& state) {
  for (auto _ : state) {
    auto* window = new MemberPurchasesWindow(g_services->services, "M1");
    auto* list = window->findChild<QTreeWidget*>("超级列表框1");
    PaintWatcher watcher(list);
    bool shown = false;
    // The empty list is drawn at once; the orders count from when they are
    // in it.
    QObject::connect(window, &MemberPurchasesWindow::consumption_shown, [&] {
      shown = true;
      watcher.reset();
    });
    window->show();
    until_drawn_then_close(state, window, list, watcher, shown);
  }
}
BENCHMARK(BM_MemberHistory)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// The orders read alone, without a window: the part of the wait the
// worker spends.
void BM_OrdersRead(benchmark::State& state) {
  for (auto _ : state) {
    OrderHeads orders = member_orders(g_db, "M1");
    if (!orders || orders->size() != kOrders) state.SkipWithError("wrong number of orders");
  }
}
BENCHMARK(BM_OrdersRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Yardstick(benchmark::State& state) {
  MYSQL* mysql = g_db->raw();
  for (auto _ : state) {
    auto* window = new QWidget(nullptr, Qt::Window);
    window->resize(800, 461);
    auto* list = new QTreeWidget(window);
    list->setGeometry(0, 0, 800, 400);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setHeaderLabels({"商品名称", "购买数量", "实收", "购买时间", "销售单号"});
    PaintWatcher watcher(list);
    window->show();
    const std::string sql = "select * from xsdh where hykh7 like 'M1'";
    mysql_real_query(mysql, sql.data(), sql.size());
    MYSQL_RES* res = mysql_store_result(mysql);
    QList<QTreeWidgetItem*> items;
    int i = 0;
    while (MYSQL_ROW row = res ? mysql_fetch_row(res) : nullptr) {
      if (i++ % kLinesPerOrder) continue;
      items << new QTreeWidgetItem(QStringList{QString::fromUtf8(row[3]), "双击查看详情",
                                               QString::fromUtf8(row[9]),
                                               QString::fromUtf8(row[14]),
                                               QString::fromUtf8(row[1])});
    }
    mysql_free_result(res);
    list->addTopLevelItems(items);
    watcher.reset();
    until_drawn_then_close(state, window, list, watcher, true);
  }
}
BENCHMARK(BM_Yardstick)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (!prepare_from_environment(prepare)) return 1;
  std::filesystem::path run = std::filesystem::temp_directory_path() / "kasvel_history_bench";
  std::filesystem::create_directories(run);
  ShopSettings(run).set_shop_name("好邻居");
  BenchServices bench;
  bench.session.run_dir = run;
  bench.databases.store_db.replace(g_db);
  g_services = &bench;
  run_and_print_ratio(argc, argv, "BM_MemberHistory/min_time:3.000/real_time",
                      "BM_Yardstick/min_time:3.000/real_time",
                      "history of 10,000 rows until drawn / bare SELECT and plain list");
  bench.databases.store_db.replace(nullptr);
  db_execute(g_db, "drop database bench_history");
  std::filesystem::remove_all(run);
  return 0;
}
