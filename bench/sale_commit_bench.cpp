// Measures the commit of a sale through the payment window (the confirmation,
// the transaction with the goods and the member locked in id order, the
// stock, points and sales rows written, the new sale) with 1, 20 and 200
// lines, beside its floor: a plain program storing the same sale, which
// computes the sales rows itself and sends them with the stock and points
// changes as bare statements in one trip through the client library
// (plain_sale_trip), plus what Qt alone needs to show the sale gone (a
// plain list like the cart, of the same size, columns and number of rows,
// emptied; plain labels like the item count and the total set to their new
// texts).
//
// Four clocks: the commit call against the floor's trip; record_sale alone
// (the same sale stored without the window) against the floor's trip too;
// the event round the commit leaves (the window thread serving what is
// pending once the call returned) against Qt emptying the floor's list and
// labels until the list is drawn; and until the screen is ready for the next
// scan (where the list's rows stood drawn again and nothing left for the
// window thread; the new order's picture is drawn on a worker). Rounds of
// the till, the floor and record_sale alone alternate after the same
// preparation, and the window being timed is the one on top. Prints, at
// each size, the statements a sale sends, the medians with their ratios and
// what the till's event round and the floor drew (pixels by widget, logged
// in an untimed round), with the server reached directly and across 1 ms
// and 5 ms of network each way. The sales table holds a million rows of
// earlier sales, as a shop's does after some years. Printing and the
// display are off; the chime plays through the real sound layer (where the
// machine has no sound device, it is tried once). Needs a MariaDB server
// and an X screen: bench/run.sh starts both.
//
// Profiling: KASVEL_BENCH_PROFILE=call (the commit call), events (the event
// round after it) or record (record_sale alone) runs only rounds of
// KASVEL_BENCH_PROFILE_LINES lines (1 by default) with the server reached
// directly, prints their medians and collects only that part under
// callgrind (the first rounds, which warm caches and plans, left out):
//   valgrind --tool=callgrind --collect-atstart=no build-release/bench/sale_commit_bench

#include "bench_common.h"
#include "bench_services.h"
#include "delay_proxy.h"
#include "floor.h"
#include "paint_watcher.h"
#include "payment_probe.h"
#include "plain_till.h"
#include "cashier_window.h"
#include "database.h"
#include "payment_window.h"
#include "program_windows.h"
#include "sale_records.h"
#include "run_directory.h"
#include "sale_rules.h"
#include "shop_settings.h"
#include "sql_quote.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPaintEvent>
#include <QTreeWidget>

#include <mysql.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

namespace {

using namespace kasvel;
using namespace kasvel::bench;
using kasvel::test::PaymentProbe;

constexpr int kGoods = 1000;
constexpr int kHistoryLines = 1000000;  // sales rows before the first round
DbHandle g_db;
CashierWindow* g_window = nullptr;
QTreeWidget* g_plain = nullptr;
QLabel* g_plain_count = nullptr;
QLabel* g_plain_total = nullptr;
BenchServices* g_services = nullptr;
std::vector<std::string> g_ids;
std::string g_member_id;
std::uint64_t g_statements = 0;  // sent by the till's last sale

bool prepare(const char* host, const char* schema) {
  g_db = fresh_database(host, schema, "bench_sale");
  if (!g_db) return false;
  if (!add_goods_and_member(g_db, kGoods)) return false;
  DbRows rows = db_query(g_db, "select spzjid2 from spzj order by spzjid2 limit 200");
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    std::string id;
    db_read_field(rows, 0, id);
    g_ids.push_back(id);
  }
  DbRows member = db_query(g_db, "select xzhyid6 from xzhy");
  db_read_field(member, 0, g_member_id);
  // The sales rows of a shop some years open: the sales of every round are
  // added to them, as a shop's are, and none are taken away (a table
  // emptied between rounds leaves the server old row versions to purge
  // while it reads, which no shop's does).
  if (!db_execute(g_db,
                  "insert into xsdh (xsdh7,sptm7,spmc7,yj7,zk7,sl7,xj7,xiaoji7,ssk7,hyxm7,hydj7,"
                  "gsye7,gsjf7,xssj7,syyxm7,hykh7,fkfs7,spjj7) select concat('2025',lpad(seq div "
                  "5,9,'0')),concat('69',seq mod 1000),'商品','12.5','1','2','12.5','25','125',"
                  "'姓名','普通客户','0','0','2025-06-01 10:00:00' + interval (seq div 5) minute,"
                  "'bench','','现金付款','9' from seq_0_to_" + std::to_string(kHistoryLines - 1)))
    return false;
  return g_ids.size() == 200 && !g_member_id.empty();
}

CartLine line(int i) {
  return {code_of(i), "商品" + std::to_string(i), "12.5", "1", "2", "", "",
          g_ids[static_cast<std::size_t>(i)], "100000000", "9", "25", "饮料"};
}

// A sale of `lines` lines for the member, who earns points.
void fill_cart(int lines) {
  g_window->start_new_sale();
  std::vector<CartLine> cart;
  for (int i = 0; i < lines; ++i) cart.push_back(line(i));
  g_window->sale().set_lines(cart, g_window->services().settings().points_ratio());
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
  QCoreApplication::processEvents();
}

// The part of a round that KASVEL_BENCH_PROFILE names is collected.
enum class Part { None, Call, Events, Record };
Part g_profiled = Part::None;

// Collects `part` under callgrind while alive, when it is the part profiled.
class Collect {
 public:
  explicit Collect(Part part) : m_on(part == g_profiled && part != Part::None) {
    if (m_on) CALLGRIND_TOGGLE_COLLECT;
  }
  ~Collect() {
    if (m_on) CALLGRIND_TOGGLE_COLLECT;
  }
  Collect(const Collect&) = delete;
  Collect& operator=(const Collect&) = delete;

 private:
  bool m_on;
};

// What the widgets of the program painted while it is alive: by widget, the
// area painted, in pixels.
class PaintLog : public QObject {
 public:
  PaintLog() { qApp->installEventFilter(this); }
  ~PaintLog() override { qApp->removeEventFilter(this); }
  std::string text() const {
    std::string out;
    for (const auto& [name, area] : m_area)
      out += (out.empty() ? "" : ", ") + name + " " + std::to_string(area);
    return out.empty() ? "nothing" : out;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    QString name = widget->objectName();
    if (name.isEmpty() && widget->parentWidget()) name = widget->parentWidget()->objectName() + "/";
    name += widget->metaObject()->className();
    long long area = 0;
    for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
      area += 1LL * r.width() * r.height();
    m_area[name.toStdString()] += area;
    return false;
  }

 private:
  std::map<std::string, long long> m_area;
};

// The clocks of a round: the commit call (or the floor's trip), record_sale
// alone, the event round after the call, and until the screen is ready for
// the next scan.
struct Round {
  double call = 0;
  double record = 0;
  double events = 0;
  double drawn = 0;
};
// What is painted is logged only in rounds that are not timed: the log
// would slow the rounds it watches.
bool g_log_paints = false;
std::string g_drawn;        // what the till's event round painted
std::string g_floor_drawn;  // what the floor painted until its list was drawn

// The till's commit of one prepared sale.
Round commit_through_the_till(int lines) {
  PaymentWindow* payment = prepare_sale(lines);
  on_top(g_window);
  PaintWatcher drawn(till_cart(g_window));
  const QRegion rows = drawn.rows();
  const std::uint64_t before = g_db->statements_sent();
  QElapsedTimer clock;
  clock.start();
  {
    // The step both commit buttons run.
    Collect collect(Part::Call);
    PaymentProbe::commit_sale(*payment);
  }
  Round r;
  r.call = clock.nsecsElapsed() / 1e6;
  {
    // What the new sale left for the window thread (the emptied cart's
    // repaint) runs before the cashier's next key.
    std::optional<PaintLog> painted;
    if (g_log_paints) painted.emplace();
    Collect collect(Part::Events);
    QCoreApplication::processEvents();
    r.events = clock.nsecsElapsed() / 1e6 - r.call;
    if (painted) g_drawn = painted->text();
  }
  drawn.wait_until_drawn(rows);
  r.drawn = clock.nsecsElapsed() / 1e6;
  g_statements = g_db->statements_sent() - before;
  if (g_window->sale().line_count() != 0) std::fprintf(stderr, "bench: sale not committed\n");
  finish_sale(payment);
  return r;
}

// record_sale alone on a sale prepared the same way: the header the commit
// builds from the sale and its payment (received as due, in cash), stored
// without the window's steps around it.
Round record_alone(int lines) {
  PaymentWindow* payment = prepare_sale(lines);
  const Sale& s = g_window->sale();
  SaleHeader sale = sale_header(s, now_text(g_services->clock.now()), "bench",
                                g_services->services.settings());
  sale.amount = s.total_due().text();
  sale.payment_kind = "现金付款";
  sale.points_earned = s.points_earned().text();
  sale.add_points = true;
  QElapsedTimer clock;
  clock.start();
  SaleOutcome outcome;
  {
    Collect collect(Part::Record);
    outcome = record_sale(g_db, sale, s.lines());
  }
  Round r;
  r.record = clock.nsecsElapsed() / 1e6;
  if (!outcome.ok) std::fprintf(stderr, "bench: sale not recorded: %s\n", outcome.error.c_str());
  finish_sale(payment);
  return r;
}

// The sale as the plain program holds it: the same lines, member and
// payment, read outside the clock.
PlainSale plain_sale(int lines, int round) {
  PlainSale sale;
  sale.order_number = "P" + std::to_string(round);
  sale.sold_at = "2016-08-11 06:20:30";
  sale.cashier = "bench";
  sale.payment_kind = "现金付款";
  sale.member_id = g_member_id;
  sale.card = "M1";
  DbRows member = db_query(g_db, "select hyxm6,hyfl6,ye6,jf6 from xzhy where xzhyid6=" + g_member_id);
  db_read_field(member, 0, sale.member_name);
  db_read_field(member, 1, sale.member_class);
  db_read_field(member, 2, sale.member_balance);
  db_read_field(member, 3, sale.member_points);
  for (int i = 0; i < lines; ++i) {
    const CartLine l = line(i);
    sale.lines.push_back({l.goods_id, l.barcode, l.name, l.base_price.text(), l.factor.text(),
                          l.quantity.text()});
  }
  return sale;
}

// The floor: the same sale stored by a plain program in one trip it
// computes itself (plain_sale_trip), and Qt emptying a plain list of the
// same lines and setting plain labels, after the same preparation.
Round plain_commit(int lines, int round, MYSQL* mysql) {
  PaymentWindow* payment = prepare_sale(lines);
  const PlainSale sale = plain_sale(lines, round);
  for (int i = 0; i < lines; ++i) {
    auto* item = new QTreeWidgetItem(g_plain);
    const CartLine row = line(i);
    for (int c = 0; c < kCartColumns; ++c)
      item->setText(c, QString::fromStdString(cart_cell(row, c)));
  }
  g_plain_count->setText(QString::fromStdString(item_count_text(g_window->sale())));
  g_plain_total->setText(QString::fromStdString(total_text(g_window->sale())));
  on_top(g_plain->window());
  PaintWatcher drawn(g_plain);
  const QRegion rows = drawn.rows();
  QElapsedTimer clock;
  clock.start();
  if (!send_one_trip(mysql, plain_sale_trip(sale))) std::exit(1);
  Round r;
  r.call = clock.nsecsElapsed() / 1e6;
  {
    // Qt emptying the list and setting the labels, and every event round
    // until the emptied list is drawn.
    std::optional<PaintLog> painted;
    if (g_log_paints) painted.emplace();
    g_plain->clear();
    g_plain_count->setText(QStringLiteral("共计 0 件商品"));
    g_plain_total->setText(QStringLiteral("￥0"));
    QCoreApplication::processEvents();
    drawn.wait_until_drawn(rows);
    r.drawn = clock.nsecsElapsed() / 1e6;
    r.events = r.drawn - r.call;
    if (painted) g_floor_drawn = painted->text();
  }
  finish_sale(payment);
  return r;
}

// The till, the floor and record_sale alone run in turns, sale by sale, so
// that whatever the server and the machine do meanwhile (flushing, other
// work) falls on all alike; the medians are compared. Then again through a
// proxy that holds every byte 1 ms and 5 ms each way, as a server across a
// network answers.
void run_rounds(BenchServices& bench) {
  const char* host = std::getenv("KASVEL_TEST_DB_HOST");
  const DbHandle direct = g_db;
  int round_number = 0;
  for (int delay_ms : {0, 1, 5}) {
    std::unique_ptr<DelayProxy> proxy;
    if (delay_ms > 0) {
      proxy = std::make_unique<DelayProxy>(host, 3306, std::chrono::milliseconds(delay_ms));
      g_db = db_connect("127.0.0.1", "root", "", "bench_sale", proxy->port());
    }
    const PlainLink floor_db(delay_ms > 0 ? "127.0.0.1" : host, "bench_sale",
                             delay_ms > 0 ? proxy->port() : 3306);
    if (delay_ms > 0) {
      if (!g_db || !floor_db) {
        std::fprintf(stderr, "bench: no connection through the delay proxy\n");
        std::exit(1);
      }
      bench.databases.store_db.replace(g_db);
    }
    allow_one_trip(floor_db.raw());
    std::printf("%d ms each way (medians, ms; record and call against the floor's trip, the\n"
                "event round after the call against Qt emptying the floor's list until it is\n"
                "drawn, drawn against the floor's)\n"
                "%5s %5s %7s %7s %5s %7s %5s %7s %7s %5s %7s %7s %5s\n",
                delay_ms, "lines", "trips", "trip", "record", "ratio", "call", "ratio", "events",
                "floor", "ratio", "drawn", "floor", "ratio");
    for (int lines : {1, 20, 200}) {
      std::vector<double> call, record, trip, events, events_floor, drawn, drawn_floor;
      const int rounds = delay_ms > 0 ? 25 : lines == 200 ? 60 : 150;
      // Unmeasured: caches and plans warm, and what is drawn is logged.
      g_log_paints = true;
      commit_through_the_till(lines);
      plain_commit(lines, round_number++, floor_db.raw());
      record_alone(lines);
      g_log_paints = false;
      for (int round = 0; round < rounds; ++round) {
        const Round till = commit_through_the_till(lines);
        const Round plain = plain_commit(lines, round_number++, floor_db.raw());
        const Round alone = record_alone(lines);
        call.push_back(till.call);
        events.push_back(till.events);
        drawn.push_back(till.drawn);
        trip.push_back(plain.call);
        events_floor.push_back(plain.events);
        drawn_floor.push_back(plain.drawn);
        record.push_back(alone.record);
      }
      const double t = median(trip), r = median(record), c = median(call);
      const double e = median(events), ef = median(events_floor);
      const double d = median(drawn), df = median(drawn_floor);
      const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
      std::printf("%5d %5llu %7.3f %7.3f %5.2f %7.3f %5.2f %7.3f %7.3f %5.2f %7.3f %7.3f %5.2f\n",
                  lines, static_cast<unsigned long long>(g_statements), t, r, ratio(r, t), c,
                  ratio(c, t), e, ef, ratio(e, ef), d, df, ratio(d, df));
      if (delay_ms == 0)
        std::printf("      drawn in the event round: %s\n      the floor's: %s\n", g_drawn.c_str(),
                    g_floor_drawn.c_str());
      std::fflush(stdout);
    }
    bench.databases.store_db.replace(direct);
    g_db = direct;
  }
}

}  // namespace

int main(int argc, char** argv) {
  KasvelApplication app(argc, argv);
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
  // The program's windows and the till's menu entries, as the program
  // registers them at its start: the till measured is the program's.
  register_program_windows(bench.windows, bench.services);
  g_window = new CashierWindow(bench.services);
  g_window->show();
  g_plain = make_plain_cart(g_window);
  g_plain_count = plain_label_like(g_window, g_plain->window(), "透明标签2");
  g_plain_total = plain_label_like(g_window, g_plain->window(), "透明标签3");
  g_plain->window()->show();

  if (const char* part = std::getenv("KASVEL_BENCH_PROFILE")) {
    const std::string p = part;
    g_profiled = p == "call" ? Part::Call : p == "events" ? Part::Events : Part::Record;
    const char* lines_text = std::getenv("KASVEL_BENCH_PROFILE_LINES");
    const int lines = lines_text ? std::atoi(lines_text) : 1;
    std::vector<double> record, call, events, drawn;
    for (int round = 0; round < 33; ++round) {
      // The first rounds warm caches and plans, log what is drawn and are
      // not collected.
      const Part wanted = g_profiled;
      if (round < 3) g_profiled = Part::None;
      g_log_paints = round < 3;
      const Round r = wanted == Part::Record ? record_alone(lines) : commit_through_the_till(lines);
      g_profiled = wanted;
      if (round < 3) continue;
      record.push_back(r.record);
      call.push_back(r.call);
      events.push_back(r.events);
      drawn.push_back(r.drawn);
    }
    if (g_profiled == Part::Record) {
      std::printf("record_sale alone, median: %.3f ms\n", median(record));
    } else {
      std::printf("medians, ms: call %.3f, event round %.3f, drawn %.3f\n", median(call),
                  median(events), median(drawn));
      std::printf("drawn in the event round: %s\n", g_drawn.c_str());
    }
  } else {
    run_rounds(bench);
  }
  delete g_window;
  bench.databases.store_db.replace(nullptr);
  db_execute(g_db, "drop database bench_sale");
  std::filesystem::remove_all(run);
  return 0;
}
