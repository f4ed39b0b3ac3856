// Measures what a cashier waits for at the till, on 100,000 goods and
// 10,000 members, with the server reached directly and across 1 ms and 5 ms
// of network each way (a delay proxy):
// - a scan: from the Enter that ends a barcode typed where the till holds
//   the cursor (as a scanner types it) until the new cart line is drawn on
//   screen, with 0, 50, 200 and 800 lines already in the cart;
// - a member card looked up until the member's name is drawn.
// Beside each, its floor: the plain look-up a program would send for it
// (the goods by its code; the member and the class's discount by the card)
// sent bare through the client library, every field decoded as the program
// decodes it, plus what Qt alone needs to show the result (a priced line
// added to a plain list like the cart, of the same size, columns and number
// of rows; a plain label's text). The trips the till sent are counted. Rounds of the till and
// the floor alternate, and the window being timed is the one on top.
// Prints min and median of each and the medians' ratio.
//
// Meant for a 1920 × 1080 X screen (bench/run.sh starts Xvfb); needs a
// MariaDB server (bench/run.sh starts a throwaway one).

#include "bench_common.h"
#include "bench_services.h"
#include "cashier_window.h"
#include "delay_proxy.h"
#include "floor.h"
#include "paint_watcher.h"
#include "program_windows.h"
#include "plain_till.h"
#include "database.h"
#include "keyboard_hook.h"
#include "numbers.h"
#include "run_directory.h"
#include "shop_settings.h"
#include "sql_quote.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include <mysql.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace kasvel;
using namespace kasvel::bench;

constexpr int kGoods = 100000;
constexpr int kMembers = 10000;
DbHandle g_db;
CashierWindow* g_till = nullptr;
QTreeWidget* g_plain = nullptr;
QLabel* g_plain_label = nullptr;

QTreeView* till_cart() { return kasvel::bench::till_cart(g_till); }
QLabel* till_member_name() { return g_till->findChild<QLabel*>("透明标签5"); }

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
                                     ",'金卡'," + sql_text("会员" + std::to_string(i)) +
                                     ",'138','100','0','','')";
                            });
  return ok && db_execute(g_db, "insert into hyfl set flmc5='金卡',hyzk5='0.9'");
}

// The cart line of goods number i, as the till shows a scanned line.
CartLine cart_line(int i) {
  return {code_of(i), "商品" + std::to_string(i), "11", "0.9", "1", "9.9", "9.9",
          std::to_string(i + 1), "100", "9", "10", "饮料"};
}

// The goods scanned in round n: never one of the lines already there, so
// every scan adds a line.
int scanned_goods(int n) { return 1000 + (n * 31) % (kGoods - 1000); }

struct Times {
  std::vector<double> ours, floor;
  static double min(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
  }
  void print(const char* what) const {
    const double o = median(ours), f = median(floor);
    std::printf("%-24s %10.3f %10.3f %10.3f %10.3f %7.2f\n", what, min(ours), o, min(floor), f,
                f > 0 ? o / f : 0);
  }
};

// Catches the trips the till sends on its store and look-up connections
// (none: no longer).
void log_till_trips(std::vector<std::string>* trips) {
  Databases& databases = g_till->services().databases;
  for (const DbHandle& db : {databases.store_db.get(), databases.lookup_db.get()})
    if (db) db->set_trip_log(trips);
}

// One scan at the till with `lines` lines in the cart; its time, and the
// trips it sent in `trips`.
double scan_at_the_till(int lines, int n, std::vector<std::string>& trips) {
  QTreeView* cart = till_cart();
  if (g_till->sale().line_count() != lines) {
    std::vector<CartLine> start;
    for (int i = 0; i < lines; ++i) start.push_back(cart_line(i));
    g_till->sale().set_lines(start, g_till->services().settings().points_ratio());
  }
  on_top(g_till);
  auto* box = qobject_cast<QLineEdit*>(g_till->focusWidget());
  if (!box) {
    std::fprintf(stderr, "bench: the till holds no cursor in a text box\n");
    std::exit(1);
  }
  QTest::keyClicks(box, QString::fromStdString(code_of(scanned_goods(n))));
  PaintWatcher watcher(cart);
  trips.clear();
  log_till_trips(&trips);
  QElapsedTimer clock;
  clock.start();
  QTest::keyClick(box, Qt::Key_Return);
  if (g_till->sale().line_count() != lines + 1) {
    std::fprintf(stderr, "bench: goods not added\n");
    std::exit(1);
  }
  watcher.wait_until_drawn(lines);
  const double ms = clock.nsecsElapsed() / 1e6;
  log_till_trips(nullptr);
  // Back to `lines` lines for the next round, outside the clock.
  g_till->sale().remove_line(lines);
  return ms;
}

// The floor of a scan: the plain look-up of the goods by its code sent
// bare, the row decoded and added to the plain list as a priced line, until
// its line is drawn.
double scan_floor(int lines, int n, MYSQL* mysql) {
  while (g_plain->topLevelItemCount() > lines) delete g_plain->topLevelItem(lines);
  while (g_plain->topLevelItemCount() < lines) {
    auto* item = new QTreeWidgetItem(g_plain);
    const CartLine row = cart_line(g_plain->topLevelItemCount());
    for (int c = 0; c < kCartColumns; ++c)
      item->setText(c, QString::fromStdString(cart_cell(row, c)));
  }
  on_top(g_plain->window());
  PaintWatcher watcher(g_plain);
  QElapsedTimer clock;
  clock.start();
  const std::string text =
      "select spzjid2,tm2,pm2,xsj2,jhj2,jhl2,fl2 from spzj where tm2=" +
      sql_text(code_of(scanned_goods(n)));
  std::vector<std::vector<std::string>> rows;
  if (!send_one_trip(mysql, text, &rows) || rows.empty() || rows.front().size() < 7) {
    std::fprintf(stderr, "bench: the floor found no row\n");
    std::exit(1);
  }
  const std::vector<std::string>& row = rows.front();
  const std::string price = number_text(text_to_number(row[3]));
  const CartLine line{row[1], row[2], row[3], "1", "1", price, price, row[0], row[5], row[4],
                      "0", row[6]};
  auto* item = new QTreeWidgetItem(g_plain);
  for (int c = 0; c < kCartColumns; ++c)
    item->setText(c, QString::fromStdString(cart_cell(line, c)));
  g_plain->scrollToItem(item);
  watcher.wait_until_drawn(g_plain->indexOfTopLevelItem(item));
  return clock.nsecsElapsed() / 1e6;
}

// A member card looked up at the till, until the member's name is drawn.
double member_at_the_till(int n, std::vector<std::string>& trips) {
  on_top(g_till);
  WidgetPaintWatcher watcher(till_member_name());
  trips.clear();
  log_till_trips(&trips);
  QElapsedTimer clock;
  clock.start();
  g_till->hand_over_member("M" + std::to_string(n % kMembers), "");
  watcher.wait_until_drawn();
  const double ms = clock.nsecsElapsed() / 1e6;
  log_till_trips(nullptr);
  return ms;
}

// The floor of a member card: the plain look-up of the member and the
// class's discount in one statement, the name set in a plain label.
double member_floor(int n, MYSQL* mysql) {
  on_top(g_plain_label->window());
  WidgetPaintWatcher watcher(g_plain_label);
  QElapsedTimer clock;
  clock.start();
  const std::string text =
      "select xzhyid6,hyfl6,hyxm6,ye6,jf6,hyzk5 from xzhy left join hyfl on flmc5=hyfl6 "
      "where hykh6=" + sql_text("M" + std::to_string(n % kMembers));
  std::vector<std::vector<std::string>> rows;
  if (!send_one_trip(mysql, text, &rows) || rows.empty() || rows.front().size() < 3) {
    std::fprintf(stderr, "bench: the floor found no member\n");
    std::exit(1);
  }
  g_plain_label->setText(QString::fromStdString(rows.front()[2]));
  watcher.wait_until_drawn();
  return clock.nsecsElapsed() / 1e6;
}

// A plain list like the till's cart and a plain label like the member's
// name.
void make_plain_window() {
  g_plain = make_plain_cart(g_till);
  g_plain_label = plain_label_like(g_till, g_plain->window(), "透明标签5");
  g_plain->window()->show();
}

}  // namespace

int main(int argc, char** argv) {
  KasvelApplication app(argc, argv);
  if (!prepare_from_environment(prepare)) return 1;
  std::filesystem::path run = std::filesystem::temp_directory_path() / "kasvel_till_bench";
  std::filesystem::create_directories(run);
  ShopSettings(run).set_points_ratio("1");
  ShopSettings(run).set_customer_display("假");
  BenchServices bench;
  bench.session.run_dir = run;
  bench.databases.store_db.replace(g_db);
  bench.databases.lookup_db.replace(g_db);
  // The program's windows and the till's menu entries, as the program
  // registers them at its start: the till measured is the program's.
  register_program_windows(bench.windows, bench.services);
  g_till = new CashierWindow(bench.services);
  g_till->show();
  g_till->hand_over_member("M4321", "");
  make_plain_window();
  QCoreApplication::processEvents();
  if (QScreen* screen = QGuiApplication::primaryScreen())
    std::printf("screen %dx%d (%s)\n", screen->size().width(), screen->size().height(),
                qPrintable(QGuiApplication::platformName()));

  const char* host = std::getenv("KASVEL_TEST_DB_HOST");
  const DbHandle direct = g_db;
  for (int delay_ms : {0, 1, 5}) {
    std::unique_ptr<DelayProxy> proxy;
    DbHandle till_db = direct;
    if (delay_ms > 0) {
      proxy = std::make_unique<DelayProxy>(host, 3306, std::chrono::milliseconds(delay_ms));
      till_db = db_connect("127.0.0.1", "root", "", "bench_till", proxy->port());
    }
    const PlainLink floor_db(delay_ms > 0 ? "127.0.0.1" : host, "bench_till",
                             delay_ms > 0 ? proxy->port() : 3306);
    if (!till_db || !floor_db) {
      std::fprintf(stderr, "bench: no connection through the delay proxy\n");
      return 1;
    }
    allow_one_trip(floor_db.raw());
    bench.databases.store_db.replace(till_db);
    bench.databases.lookup_db.replace(till_db);
    std::printf("\n%d ms each way (ms)         till min   till med  floor min  floor med   ratio\n",
                delay_ms);
    const int rounds = delay_ms > 0 ? 30 : 200;
    std::vector<std::string> trips;
    int n = 0;
    for (int lines : {0, 50, 200, 800}) {
      Times times;
      for (int round = 0; round < rounds; ++round) {
        times.ours.push_back(scan_at_the_till(lines, n, trips));
        times.floor.push_back(scan_floor(lines, n++, floor_db.raw()));
      }
      const std::string what = "scan, " + std::to_string(lines) + " lines (" +
                               std::to_string(trips.size()) + " trip" +
                               (trips.size() == 1 ? "" : "s") + ")";
      times.print(what.c_str());
    }
    Times member;
    for (int round = 0; round < rounds; ++round) {
      member.ours.push_back(member_at_the_till(n, trips));
      member.floor.push_back(member_floor(n++, floor_db.raw()));
    }
    const std::string what = "member card (" + std::to_string(trips.size()) + " trip" +
                             (trips.size() == 1 ? "" : "s") + ")";
    member.print(what.c_str());
    bench.databases.store_db.replace(direct);
    bench.databases.lookup_db.replace(direct);
  }

  delete g_plain->window();
  delete g_till;
  bench.databases.store_db.replace(nullptr);
  bench.databases.lookup_db.replace(nullptr);
  db_execute(g_db, "drop database bench_till");
  std::filesystem::remove_all(run);
  return 0;
}
