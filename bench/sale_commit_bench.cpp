// Measures the commit of a 20-line sale through the payment window (the
// confirmation, the transaction with stock read under lock, the sales rows,
// the new sale) beside the same statements sent bare through the client
// library in one transaction, and prints the ratio. Printing, the display
// and the chime are off. Needs a MariaDB server: bench/run.sh starts one.

#include "bench_common.h"
#include "bench_services.h"
#include "cashier_window.h"
#include "database.h"
#include "payment_window.h"
#include "run_directory.h"
#include "settings.h"
#include "sql_quote.h"
#include "text_box.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace kasvel;
using namespace kasvel::bench;

constexpr int kGoods = 1000;
constexpr int kLines = 20;
DbHandle g_db;
CashierWindow* g_window = nullptr;
BenchServices* g_services = nullptr;
std::vector<std::string> g_ids;

bool prepare(const char* host, const char* schema) {
  g_db = fresh_database(host, schema, "bench_sale");
  if (!g_db) return false;
  std::string sql =
      "insert into spzj (tm2,jhj2,pm2,xsj2,fl2,jhl2,pym2,kcsx2,ghs2,kcxx2,scq2,bzq2,spzt2,hyj2,bz2,"
      "jsjf2,yxdz2) values ";
  for (int i = 0; i < kGoods; ++i)
    sql += std::string(i ? "," : "") + "(" + sql_text(code_of(i)) + ",'9'," +
           sql_text("商品" + std::to_string(i)) +
           ",'12.5','饮料','100000000','SP','','','','','','启用','11','','启用','启用')";
  if (!db_execute(g_db, sql)) return false;
  DbRows rows = db_query(g_db, "select spzjid2 from spzj order by spzjid2 limit 20");
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    std::string id;
    db_read_field(rows, 0, id);
    g_ids.push_back(id);
  }
  return g_ids.size() == kLines;
}

void fill_cart() {
  g_window->start_new_sale();
  for (int i = 0; i < kLines; ++i)
    g_window->add_cart_row({code_of(i), "商品" + std::to_string(i), "12.5", "1", "2", "", "",
                            g_ids[i], "100000000", "9", "0", "饮料"});
  g_window->recalculate_cart();
}

void BM_CommitThroughTheTill(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    fill_cart();
    auto* payment = new PaymentWindow(g_services->services, *g_window);
    state.ResumeTiming();
    payment->commit_sale();
    state.PauseTiming();
    if (g_window->cart_line_count() != 0) state.SkipWithError("sale not committed");
    delete payment;
    g_services->messages.shown.clear();
    g_services->sound.played.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CommitThroughTheTill)->Unit(benchmark::kMillisecond);

void BM_BareTransaction(benchmark::State& state) {
  MYSQL* mysql = g_db->raw();
  auto run = [&](const std::string& sql) {
    if (mysql_real_query(mysql, sql.data(), sql.size()) != 0) state.SkipWithError(mysql_error(mysql));
    if (MYSQL_RES* res = mysql_store_result(mysql)) mysql_free_result(res);
  };
  for (auto _ : state) {
    run("start transaction");
    for (int i = 0; i < kLines; ++i) {
      run("select jhl2 from spzj where spzjid2=" + g_ids[i] + " for update");
      run("update spzj set jhl2=jhl2-2 where spzjid2=" + g_ids[i]);
      run("insert into xsdh set xsdh7='1',sptm7='" + code_of(i) + "',spmc7='goods',yj7='12.5',"
          "zk7='1',sl7='2',xj7='12.5',xiaoji7='25',ssk7='500',hyxm7='x',hydj7='y',gsye7='0',"
          "gsjf7='0',xssj7='2016-08-11 06:20:30',syyxm7='bench',hykh7='',fkfs7='现金付款',"
          "spjj7='9'");
    }
    run("commit");
  }
}
BENCHMARK(BM_BareTransaction)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  if (!prepare_from_environment(prepare)) return 1;
  std::filesystem::path run = std::filesystem::temp_directory_path() / "kasvel_sale_bench";
  std::filesystem::create_directories(run);
  set_run_directory(run);
  write_setting("Numerical 1", "1");
  write_setting("Small ticket printing", "假");
  write_setting("Customer display", "假");
  BenchServices bench;
  g_services = &bench;
  bench.session.run_dir = run;
  bench.databases.store_db.replace(g_db);
  g_window = new CashierWindow(bench.services);

  run_and_print_ratio(argc, argv, "BM_CommitThroughTheTill", "BM_BareTransaction", "20-line sale through the till / bare transaction");
  delete g_window;
  bench.databases.store_db.replace(nullptr);
  db_execute(g_db, "drop database bench_sale");
  std::filesystem::remove_all(run);
  return 0;
}
