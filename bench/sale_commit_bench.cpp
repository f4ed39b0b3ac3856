// Measures the commit of a sale through the payment window (the confirmation,
// the transaction with the goods and the member locked in id order, the
// stock, points and sales rows written, the new sale) with 1, 20 and 200
// lines, beside the same batched statements sent bare through the client
// library in one transaction. The till's time runs until it is ready for the
// next scan: the new sale's order picture made and the emptied cart drawn.
// Prints, at each size, the statements a sale sends, the median times and
// their ratio. Printing, the display and the chime are off. Needs a MariaDB
// server and an X screen: bench/run.sh starts both.

#include "bench_common.h"
#include "bench_services.h"
#include "cashier_window.h"
#include "database.h"
#include "payment_window.h"
#include "run_directory.h"
#include "shop_settings.h"
#include "sql_quote.h"

#include <QApplication>
#include <QElapsedTimer>

#include <mysql.h>

#include <algorithm>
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
std::uint64_t g_statements = 0;  // sent by the till's last sale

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
  for (int i = 0; i < lines; ++i) g_window->sale().add_line(line(i));
  g_window->recalculate_cart();
  g_window->hand_over_member("M1", "");
}

// Each sale is prepared the same way, outside the clock, for both
// measurements: the cart filled and drawn, the member loaded, a payment
// window made. The server and the machine meet the statements in the same
// state.
PaymentWindow* prepare_sale(int lines) {
  fill_cart(lines);
  auto* payment = new PaymentWindow(g_services->services, *g_window);
  QCoreApplication::processEvents();
  return payment;
}

void finish_sale(PaymentWindow* payment) {
  delete payment;
  g_services->messages.shown.clear();
  g_services->sound.played.clear();
  QCoreApplication::processEvents();
}

// The till's commit of one prepared sale; the time it took.
double commit_through_the_till(int lines) {
  PaymentWindow* payment = prepare_sale(lines);
  const std::uint64_t before = g_db->statements_sent();
  QElapsedTimer clock;
  clock.start();
  payment->commit_sale();
  // What the new sale left for the window thread (its order picture, the
  // emptied cart's repaint) runs before the cashier's next key.
  QCoreApplication::processEvents();
  const double ms = clock.nsecsElapsed() / 1e6;
  g_statements = g_db->statements_sent() - before;
  if (g_window->sale().line_count() != 0) std::fprintf(stderr, "bench: sale not committed\n");
  finish_sale(payment);
  return ms;
}

// The same work in the same batched statements, sent bare, after the same
// preparation; the time they took.
double bare_batched_transaction(int lines) {
  static long long stock = 90000000;
  MYSQL* mysql = g_db->raw();
  auto run = [&](const std::string& sql) {
    if (mysql_real_query(mysql, sql.data(), sql.size()) != 0)
      std::fprintf(stderr, "bench: %s\n", mysql_error(mysql));
    if (MYSQL_RES* res = mysql_store_result(mysql)) mysql_free_result(res);
  };
  PaymentWindow* payment = prepare_sale(lines);
  // New values at every sale, as the till writes: a row written with the
  // value it holds costs the server nothing.
  const std::string value = "'" + std::to_string(--stock) + "'";
  std::string ids;
  std::string cases;
  std::string rows;
  for (int i = 0; i < lines; ++i) {
    const std::string& id = g_ids[static_cast<std::size_t>(i)];
    ids += (i ? "," : "") + id;
    cases += " when " + id + " then " + value;
    rows += std::string(i ? "," : "") + "('1','" + code_of(i) + "','goods','12.5','1','2','12.5',"
            "'25','500','x','y','0','0','2016-08-11 06:20:30','bench','M1','现金付款','9')";
  }
  QElapsedTimer clock;
  clock.start();
  run("start transaction");
  run("select spzjid2,jhl2 from spzj where spzjid2 in (" + ids + ") order by spzjid2 for update");
  run("update spzj set jhl2=case spzjid2" + cases + " end where spzjid2 in (" + ids + ")");
  run("select ye6, jf6 from xzhy where xzhyid6=" + g_member_id + " for update");
  run("update xzhy set jf6=" + value + " where xzhyid6=" + g_member_id);
  run("insert into xsdh (xsdh7,sptm7,spmc7,yj7,zk7,sl7,xj7,xiaoji7,ssk7,hyxm7,hydj7,gsye7,gsjf7,"
      "xssj7,syyxm7,hykh7,fkfs7,spjj7) values " + rows);
  run("commit");
  const double ms = clock.nsecsElapsed() / 1e6;
  finish_sale(payment);
  return ms;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (!prepare_from_environment(prepare)) return 1;
  std::filesystem::path run = std::filesystem::temp_directory_path() / "kasvel_sale_bench";
  std::filesystem::create_directories(run);
  ShopSettings(run).set_points_ratio("1");
  ShopSettings(run).set_ticket_printing("假");
  ShopSettings(run).set_customer_display("假");
  BenchServices bench;
  g_services = &bench;
  bench.session.run_dir = run;
  bench.databases.store_db.replace(g_db);
  g_window = new CashierWindow(bench.services);
  g_window->show();

  // The two run in turns, sale by sale, so that whatever the server and
  // the machine do meanwhile (flushing, other work) falls on both alike; the
  // medians are compared.
  std::printf("%6s %11s %14s %14s %8s\n", "lines", "statements", "till (ms)", "bare (ms)",
              "ratio");
  for (int lines : {1, 20, 200}) {
    std::vector<double> till, bare;
    const int rounds = lines == 200 ? 150 : 400;
    for (int round = 0; round < rounds; ++round) {
      till.push_back(commit_through_the_till(lines));
      bare.push_back(bare_batched_transaction(lines));
    }
    const double t = median(till), b = median(bare);
    std::printf("%6d %11llu %14.3f %14.3f %8.2f\n", lines,
                static_cast<unsigned long long>(g_statements), t, b, b > 0 ? t / b : 0);
  }
  delete g_window;
  bench.databases.store_db.replace(nullptr);
  db_execute(g_db, "drop database bench_sale");
  std::filesystem::remove_all(run);
  return 0;
}
