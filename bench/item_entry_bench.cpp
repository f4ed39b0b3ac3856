// Measures a scan at the till: from a barcode entered into the cashier
// window's barcode box to its cart line shown, merged and recalculated, on
// 100,000 goods and 10,000 members with a member loaded, beside the bare
// indexed SELECT of the same row through the client library, and prints the
// ratio. Needs a MariaDB server: bench/run.sh starts a throwaway one.

#include "bench_common.h"
#include "bench_services.h"
#include "cashier_window.h"
#include "database.h"
#include "run_directory.h"
#include "settings.h"
#include "sql_quote.h"
#include "test_database.h"
#include "text_box.h"

#include <QApplication>
#include <QPushButton>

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
CashierWindow* g_window = nullptr;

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

void BM_ScanAtTheTill(benchmark::State& state) {
  auto* box = g_window->findChild<TextBox*>("编辑框1");
  auto* enter = g_window->findChild<QPushButton*>("按钮1");
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    g_window->set_cart_rows({});
    // The emptied cart is painted before the clock runs again.
    QCoreApplication::processEvents();
    state.ResumeTiming();
    box->set_text(code_of((i++ * 31) % kGoods));
    enter->click();
    QCoreApplication::processEvents();
    if (g_window->cart_line_count() != 1) state.SkipWithError("goods not added");
  }
}
BENCHMARK(BM_ScanAtTheTill)->Unit(benchmark::kMicrosecond);

void BM_BareIndexedSelect(benchmark::State& state) {
  bare_lookups(state, g_db->raw(), kGoods);
}
BENCHMARK(BM_BareIndexedSelect)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  if (!prepare_from_environment(prepare)) return 1;
  std::filesystem::path run = std::filesystem::temp_directory_path() / "kasvel_till_bench";
  std::filesystem::create_directories(run);
  set_run_directory(run);
  write_setting("Numerical 1", "1");
  write_setting("Customer display", "假");
  BenchServices bench;
  bench.session.run_dir = run;
  bench.databases.store_db.replace(g_db);
  bench.databases.lookup_db.replace(g_lookup);
  g_window = new CashierWindow(bench.services);
  g_window->show();
  g_window->findChild<TextBox*>("编辑框3")->set_text("M4321");
  g_window->show_member_on_cashier();

  run_and_print_ratio(argc, argv, "BM_ScanAtTheTill", "BM_BareIndexedSelect", "scan at the till / bare indexed select");
  delete g_window;
  bench.databases.store_db.replace(nullptr);
  bench.databases.lookup_db.replace(nullptr);
  db_execute(g_db, "drop database bench_till");
  std::filesystem::remove_all(run);
  return 0;
}
