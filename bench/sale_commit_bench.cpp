// Measures the commit of a sale through the payment window (the confirmation,
// the transaction with the goods and the member locked in id order, the
// stock, points and sales rows written, the new sale) with 1, 20 and 200
// lines, beside the same batched statements sent bare through the client
// library in one transaction. Prints the statements a sale sends and the
// ratio at each size. Printing, the display and the chime are off. Needs a
// MariaDB server: bench/run.sh starts one.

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
DbHandle g_db;
CashierWindow* g_window = nullptr;
BenchServices* g_services = nullptr;
std::vector<std::string> g_ids;
std::string g_member_id;
std::uint64_t g_statements_per_sale = 0;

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
  if (!db_execute(g_db, "insert into xzhy set hykh6='M1',hyfl6='金卡',hyxm6='会员',ye6='0',"
                        "jf6='0',hysr6='',lxdz6=''") ||
      !db_execute(g_db, "insert into hyfl set flmc5='金卡',hyzk5='1'"))
    return false;
  DbRows rows = db_query(g_db, "select spzjid2 from spzj order by spzjid2 limit 200");
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    std::string id;
    db_read_field(rows, 0, id);
    g_ids.push_back(id);
  }
  DbRows member = db_query(g_db, "select xzhyid6 from xzhy");
  db_read_field(member, 0, g_member_id);
  return g_ids.size() == 200 && !g_member_id.empty();
}

CartRow line(int i) {
  return {code_of(i), "商品" + std::to_string(i), "12.5", "1", "2", "", "",
          g_ids[static_cast<std::size_t>(i)], "100000000", "9", "25", "饮料"};
}

// A sale of `lines` lines for the member, who earns points.
void fill_cart(int lines) {
  g_window->start_new_sale();
  for (int i = 0; i < lines; ++i) g_window->add_cart_row(line(i));
  g_window->recalculate_cart();
  g_window->findChild<TextBox*>("编辑框3")->set_text("M1");
  g_window->show_member_on_cashier();
}

// Each sale is prepared the same way, outside the clock, for both
// measurements: the cart filled, the member loaded, a payment window made.
// The server and the machine meet the statements in the same state.
PaymentWindow* prepare_sale(int lines) {
  fill_cart(lines);
  return new PaymentWindow(g_services->services, *g_window);
}

void finish_sale(PaymentWindow* payment) {
  delete payment;
  g_services->messages.shown.clear();
  g_services->sound.played.clear();
  // What a new sale left for the window thread (its order picture) is done
  // before the next one.
  QCoreApplication::processEvents();
}

void BM_CommitThroughTheTill(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    PaymentWindow* payment = prepare_sale(lines);
    const std::uint64_t before = g_db->statements_sent();
    state.ResumeTiming();
    payment->commit_sale();
    state.PauseTiming();
    g_statements_per_sale = g_db->statements_sent() - before;
    if (g_window->cart_line_count() != 0) state.SkipWithError("sale not committed");
    finish_sale(payment);
    state.ResumeTiming();
  }
  state.counters["statements"] = static_cast<double>(g_statements_per_sale);
}
BENCHMARK(BM_CommitThroughTheTill)->Arg(1)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

// The same work in the same batched statements, sent bare.
void BM_BareBatchedTransaction(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  MYSQL* mysql = g_db->raw();
  auto run = [&](const std::string& sql) {
    if (mysql_real_query(mysql, sql.data(), sql.size()) != 0) state.SkipWithError(mysql_error(mysql));
    if (MYSQL_RES* res = mysql_store_result(mysql)) mysql_free_result(res);
  };
  std::string ids;
  std::string rows;
  for (int i = 0; i < lines; ++i) {
    ids += (i ? "," : "") + g_ids[static_cast<std::size_t>(i)];
    rows += std::string(i ? "," : "") + "('1','" + code_of(i) + "','goods','12.5','1','2','12.5',"
            "'25','500','x','y','0','0','2016-08-11 06:20:30','bench','M1','现金付款','9')";
  }
  long long stock = 90000000;
  for (auto _ : state) {
    state.PauseTiming();
    PaymentWindow* payment = prepare_sale(lines);
    // New values at every sale, as the till writes: a row written with the
    // value it holds costs the server nothing.
    const std::string value = "'" + std::to_string(--stock) + "'";
    std::string cases;
    for (int i = 0; i < lines; ++i)
      cases += " when " + g_ids[static_cast<std::size_t>(i)] + " then " + value;
    state.ResumeTiming();
    run("start transaction");
    run("select spzjid2,jhl2 from spzj where spzjid2 in (" + ids + ") order by spzjid2 for update");
    run("update spzj set jhl2=case spzjid2" + cases + " end where spzjid2 in (" + ids + ")");
    run("select ye6, jf6 from xzhy where xzhyid6=" + g_member_id + " for update");
    run("update xzhy set jf6=" + value + " where xzhyid6=" + g_member_id);
    run("insert into xsdh (xsdh7,sptm7,spmc7,yj7,zk7,sl7,xj7,xiaoji7,ssk7,hyxm7,hydj7,gsye7,gsjf7,"
        "xssj7,syyxm7,hykh7,fkfs7,spjj7) values " + rows);
    run("commit");
    state.PauseTiming();
    finish_sale(payment);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BareBatchedTransaction)->Arg(1)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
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

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("statements sent per sale (any number of lines): %llu\n",
              static_cast<unsigned long long>(g_statements_per_sale));
  for (const char* lines : {"1", "20", "200"}) {
    const double till = reporter.times[std::string("BM_CommitThroughTheTill/") + lines];
    const double bare = reporter.times[std::string("BM_BareBatchedTransaction/") + lines];
    if (bare > 0)
      std::printf("%s-line sale through the till / the same batched statements bare: %.2f\n", lines,
                  till / bare);
  }
  delete g_window;
  bench.databases.store_db.replace(nullptr);
  db_execute(g_db, "drop database bench_sale");
  std::filesystem::remove_all(run);
  return 0;
}
