// Measures a scan at the till as the cashier waits for it: from the Enter
// that ends a barcode typed where the till holds the cursor (as a scanner
// types it) until the new cart line is drawn on screen, with 0, 50 and 200 lines already in the cart, on 100,000
// goods and 10,000 members with a member loaded. Beside it, the yardstick:
// the bare indexed SELECT of the same row through the client library plus
// what Qt alone needs to add and draw one line in a plain QTreeWidget of the
// same size, columns and number of rows. Prints the ratio at each cart size
// and how a scan's cost grows from 0 to 200 lines.
//
// Meant for a 1920 × 1080 X screen (bench/run.sh starts Xvfb); needs a
// MariaDB server (bench/run.sh starts a throwaway one).

#include "bench_common.h"
#include "bench_services.h"
#include "cashier_window.h"
#include "paint_watcher.h"
#include "database.h"
#include "run_directory.h"
#include "shop_settings.h"
#include "sql_quote.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace kasvel;
using namespace kasvel::bench;

constexpr int kGoods = 100000;
constexpr int kMembers = 10000;
DbHandle g_db;
DbHandle g_lookup;
CashierWindow* g_till = nullptr;
QTreeWidget* g_plain = nullptr;

// The till's cart, watched the way the cashier sees it: the bench has to
// know when the new line is on screen, which no value of the till tells.
QTreeWidget* till_cart() { return g_till->findChild<QTreeWidget*>("超级列表框1"); }

bool insert_batches(int count, const std::string& head,
                    const std::function<std::string(int)>& values) {
  for (int start = 0; start < count; start += 1000) {
    std::string sql = head;
    for (int i = start; i < std::min(count, start + 1000); ++i) sql += (i > start ? "," : "") + values(i);
    if (!db_execute(g_db, sql)) return false;
  }
  return true;
}

bool prepare(const char* host, const char* schema) {
  g_db = fresh_database(host, schema, "bench_till");
  // The choice windows look goods up on a second connection.
  g_lookup = db_connect(host, "root", "", "bench_till", 3306);
  if (!g_db) return false;
  bool ok = insert_batches(
      kGoods,
      "insert into spzj (tm2,jhj2,pm2,xsj2,fl2,jhl2,pym2,kcsx2,ghs2,kcxx2,scq2,bzq2,spzt2,hyj2,bz2,"
      "jsjf2,yxdz2) values ",
      [](int i) {
        return "(" + sql_text(code_of(i)) + ",'9'," + sql_text("商品" + std::to_string(i)) +
               ",'12.5','饮料','100','SP','','','','','','启用','11','','启用','启用')";
      });
  ok = ok && insert_batches(kMembers, "insert into xzhy (hykh6,hyfl6,hyxm6,hydh6,ye6,jf6,hysr6,lxdz6) values ",
                            [](int i) {
                              return "(" + sql_text("M" + std::to_string(i)) +
                                     ",'金卡','会员','138','100','0','','')";
                            });
  return ok && db_execute(g_db, "insert into hyfl set flmc5='金卡',hyzk5='0.9'");
}

// The cart line of goods number i, as the till shows a scanned line.
CartRow cart_line(int i) {
  return {code_of(i), "商品" + std::to_string(i), "11", "0.9", "1", "9.9", "9.9",
          std::to_string(i + 1), "100", "9", "10", "饮料"};
}

// The goods scanned in iteration n: never one of the lines already there,
// so every scan adds a line.
int scanned_goods(int n) { return 1000 + (n * 31) % (kGoods - 1000); }

void BM_ScanAtTheTill(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  QTreeWidget* cart = till_cart();
  PaintWatcher watcher(cart);
  std::vector<CartRow> start;
  for (int i = 0; i < lines; ++i) start.push_back(cart_line(i));
  g_till->sale().set_lines(start);
  g_till->recalculate_cart();
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (g_till->sale().line_count() != lines) {
      g_till->sale().set_lines(start);
      g_till->recalculate_cart();
    }
    // What the last scan left to draw is drawn before the clock runs again.
    QCoreApplication::processEvents();
    auto* box = qobject_cast<QLineEdit*>(g_till->focusWidget());
    if (!box) {
      state.SkipWithError("the till holds no cursor in a text box");
      break;
    }
    QTest::keyClicks(box, QString::fromStdString(code_of(scanned_goods(n++))));
    watcher.reset();
    state.ResumeTiming();
    QTest::keyClick(box, Qt::Key_Return);
    if (g_till->sale().line_count() != lines + 1) {
      state.SkipWithError("goods not added");
      break;
    }
    watcher.wait_until_drawn(cart->topLevelItem(lines));
  }
}
BENCHMARK(BM_ScanAtTheTill)->Arg(0)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_Yardstick(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  MYSQL* mysql = g_db->raw();
  PaintWatcher watcher(g_plain);
  g_plain->clear();
  for (int i = 0; i < lines; ++i) {
    auto* item = new QTreeWidgetItem(g_plain);
    const CartRow row = cart_line(i);
    for (int c = 0; c < kCartColumns; ++c) item->setText(c, QString::fromStdString(row[c]));
  }
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    while (g_plain->topLevelItemCount() > lines) delete g_plain->topLevelItem(lines);
    QCoreApplication::processEvents();
    watcher.reset();
    state.ResumeTiming();
    const int goods = scanned_goods(n++);
    const std::string sql = "select * from spzj where tm2 like '" + code_of(goods) + "'";
    mysql_real_query(mysql, sql.data(), sql.size());
    MYSQL_RES* res = mysql_store_result(mysql);
    MYSQL_ROW found = res ? mysql_fetch_row(res) : nullptr;
    if (!found) {
      state.SkipWithError("row not found");
      break;
    }
    auto* item = new QTreeWidgetItem(g_plain);
    const CartRow row = cart_line(goods);
    for (int c = 0; c < kCartColumns; ++c) item->setText(c, QString::fromStdString(row[c]));
    mysql_free_result(res);
    g_plain->scrollToItem(item);
    watcher.wait_until_drawn(item);
  }
}
BENCHMARK(BM_Yardstick)->Arg(0)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

// A plain list like the till's cart: the same place, size, font, columns
// and column widths.
QTreeWidget* make_plain_list() {
  QTreeWidget* cart = till_cart();
  auto* window = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
  window->setGeometry(g_till->geometry());
  auto* list = new QTreeWidget(window);
  list->setGeometry(cart->geometry());
  list->setFont(cart->font());
  list->setColumnCount(kCartColumns);
  QStringList titles;
  for (int c = 0; c < kCartColumns; ++c) titles << cart->headerItem()->text(c);
  list->setHeaderLabels(titles);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  for (int c = 0; c < kCartColumns; ++c) {
    list->setColumnHidden(c, cart->isColumnHidden(c));
    list->setColumnWidth(c, cart->columnWidth(c));
  }
  window->show();
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (!prepare_from_environment(prepare)) return 1;
  std::filesystem::path run = std::filesystem::temp_directory_path() / "kasvel_till_bench";
  std::filesystem::create_directories(run);
  ShopSettings(run).set_points_ratio("1");
  ShopSettings(run).set_customer_display("假");
  BenchServices bench;
  bench.session.run_dir = run;
  bench.databases.store_db.replace(g_db);
  bench.databases.lookup_db.replace(g_lookup);
  g_till = new CashierWindow(bench.services);
  g_till->show();
  g_till->hand_over_member("M4321", "");
  g_plain = make_plain_list();
  QCoreApplication::processEvents();
  if (QScreen* screen = QGuiApplication::primaryScreen())
    std::printf("screen %dx%d (%s)\n", screen->size().width(), screen->size().height(),
                qPrintable(QGuiApplication::platformName()));

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* lines : {"0", "50", "200"}) {
    const double till = reporter.times[std::string("BM_ScanAtTheTill/") + lines];
    const double plain = reporter.times[std::string("BM_Yardstick/") + lines];
    if (plain > 0)
      std::printf("scan with %s lines in the cart / yardstick: %.2f\n", lines, till / plain);
  }
  const double at0 = reporter.times["BM_ScanAtTheTill/0"];
  const double at200 = reporter.times["BM_ScanAtTheTill/200"];
  if (at0 > 0) std::printf("scan with 200 lines / scan with 0 lines: %.2f\n", at200 / at0);

  delete g_plain->window();
  delete g_till;
  bench.databases.store_db.replace(nullptr);
  bench.databases.lookup_db.replace(nullptr);
  db_execute(g_db, "drop database bench_till");
  std::filesystem::remove_all(run);
  return 0;
}
