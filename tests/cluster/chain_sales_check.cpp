// Tills of one chain selling the same goods through the two nodes of a
// Galera cluster at once, with one node killed and brought back meanwhile,
// and then every sale checked against what its till was told.
//
//   chain_sales_check --hosts A[,B] --tills N --sales N
//                     [--kills N --kill-command "COMMAND"]
//
// Till t writes through node t % 2 (or the one server). At each of the
// kills, spread evenly over the sales, COMMAND is run by the shell: it
// kills a node (or the server) in the middle of the tills' writes and
// returns once it is back.
//
// A till is a cashier obeying the till's messages, and each press of the
// pay key goes as the till sends it (chain::press_pay): a sale told stored
// is done; told failed ("please try again") or unknown ("press again once
// the link is back"), the cashier presses again, and the till sends the same
// sale again as it does: under the number the last outcome named, with the
// time the sale was first sent with, and a sending whose outcome was unknown
// looked for before anything is sent. So a sale is one sending however
// often it is pressed, and a press finds what an earlier one stored.
//
// Checked at the end, on both nodes (chain::check_sales), following the
// number each outcome named, so that a sale stored under a number drawn
// again counts there, once. What each failure counted means:
//   lost             told stored, but no row lies under the number told;
//   doubled          more rows or reminder rows of the sale than one whole
//                    copy: at more than one time, under another number it
//                    was sent under, or the rows another sale was told of;
//   half-written     fewer rows or reminder rows than lines;
//   told failed but stored
//                    a press found the sale already stored though no press
//                    before it was told unknown: a press told failed had
//                    stored it;
//   given up ... wrote something
//                    pressed for kGiveUpAfter without being told stored
//                    (given up is counted, not a failure), yet rows lie
//                    under a number it was sent under;
//   rows of no sale  rows of a till's cashier under a number no press was
//                    sent under or told of;
//   wrong stock, wrong member accounts
//                    the goods or members whose stock, points or balance
//                    differ from their start less or plus exactly the sales
//                    told stored, each counted once.
// Exit status 0 when none is found, 1 otherwise.

#include "chain_tally.h"
#include "database.h"
#include "sale.h"
#include "test_database.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace kasvel;
using namespace kasvel::chain;
using Steady = std::chrono::steady_clock;

struct Options {
  std::vector<std::string> hosts;
  int tills = 6;
  int sales = 300;
  int kills = 0;
  std::string kill_command;
  std::string database = "chain_check";
  std::string schema = KASVEL_SOURCE_DIR "/db/store.sql";
};

// A sale is pressed again for at most this long before the till gives up.
constexpr auto kGiveUpAfter = std::chrono::seconds(120);

DbHandle connect(const Options& o, std::size_t node, const std::string& database) {
  return db_connect(o.hosts[node % o.hosts.size()], "root", "", database, 3306);
}

bool prepare(const Options& o, std::vector<std::string>& goods, std::vector<std::string>& members) {
  DbHandle admin = connect(o, 0, "");
  if (!admin) return false;
  db_execute(admin, "drop database if exists " + o.database);
  if (!db_execute(admin, "create database " + o.database + " character set gbk")) return false;
  DbHandle db = connect(o, 0, o.database);
  if (!db) return false;
  std::ifstream in(o.schema);
  std::stringstream text;
  text << in.rdbuf();
  for (const std::string& statement : test::sql_statements(text.str()))
    if (!db_execute(db, statement)) return false;
  return add_goods_and_members(db, goods, members);
}

std::vector<std::vector<PlannedSale>> plan(const Options& o, const std::vector<std::string>& goods,
                                           const std::vector<std::string>& members) {
  std::vector<std::vector<PlannedSale>> tills(static_cast<std::size_t>(o.tills));
  std::mt19937 random(20261214);
  for (auto& sales : tills) {
    for (int s = 0; s < o.sales; ++s) {
      PlannedSale sale;
      std::vector<std::string> chosen = goods;
      std::shuffle(chosen.begin(), chosen.end(), random);
      chosen.resize(3 + random() % 6);
      for (const std::string& id : chosen) sale.lines.push_back({id, 1 + static_cast<int>(random() % 3)});
      if (s % 3 == 0) {
        sale.member = members[random() % members.size()];
        sale.points = std::to_string(random() % 7) + ".5";
        if (s % 2 == 0) sale.charge = std::to_string(1 + random() % 9) + ".25";
      }
      sales.push_back(sale);
    }
  }
  return tills;
}

// The clock of till `till` at press `press` of its sale `sale`, as the
// payment window reads it for a press: each till a year of its own, each
// press of each sale a second of its own. The till's sale keeps the time of
// its first press.
std::string press_time(int till, int sale, int press) {
  const long long second = static_cast<long long>(sale) * 1000 + press;
  const std::time_t at = static_cast<std::time_t>(1893456000LL /* 2030-01-01 */ +
                                                  till % 60 * 31622400LL + second % 31536000LL);
  std::tm parts{};
  gmtime_r(&at, &parts);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

struct Figures {
  std::atomic<int> done{0};
  std::atomic<int> presses{0};
  std::atomic<int> unknown{0};
  std::atomic<int> failed{0};
};

void run_till(const Options& o, int till, const std::vector<PlannedSale>& sales,
              std::vector<SaleLog>& log, Figures& figures) {
  DbHandle db = connect(o, static_cast<std::size_t>(till), o.database);
  // The till's one sale, started anew for each sale as after a paid one:
  // what it keeps of a sending whose outcome was unknown stays with it.
  Sale sale;
  for (int s = 0; s < static_cast<int>(sales.size()); ++s) {
    const PlannedSale& planned = sales[static_cast<std::size_t>(s)];
    start_sale(sale, order_of(till, s), planned);
    SaleLog& entry = log[static_cast<std::size_t>(s)];
    const auto give_up = Steady::now() + kGiveUpAfter;
    for (int press = 0; press < 1000 && Steady::now() < give_up;) {
      if (!db) {
        // The node is down: the till waits until it answers again.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        db = connect(o, static_cast<std::size_t>(till), o.database);
        continue;
      }
      ++figures.presses;
      const PaidSale paid = press_pay(db, sale, planned, till, press_time(till, s, press++), entry);
      if (entry.stored()) break;
      if (paid.outcome.unknown) ++figures.unknown;
      else ++figures.failed;
      // A connection that failed is opened again, as the till's keep-alive
      // does; a node that refuses work while it joins is given a moment, as
      // a cashier reading the message would.
      db = connect(o, static_cast<std::size_t>(till), o.database);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ++figures.done;
  }
}

int check(const Options& o, std::size_t node, const std::vector<std::vector<PlannedSale>>& plan,
          const std::vector<std::vector<SaleLog>>& logs, const std::vector<std::string>& goods,
          const std::vector<std::string>& members) {
  DbHandle db = connect(o, node, o.database);
  const std::string where = "node " + std::to_string(node + 1);
  if (!db) {
    std::printf("%s: cannot connect\n", where.c_str());
    return 1;
  }
  // Reads see every write the cluster has committed.
  db_execute(db, "set session wsrep_sync_wait=1");
  // Each failing sale is told once, with its presses, from the first node.
  return check_sales(db, plan, logs, goods, members, where, node == 0).faults() > 0 ? 1 : 0;
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--hosts") {
      std::stringstream list(value);
      for (std::string host; std::getline(list, host, ',');) o.hosts.push_back(host);
    } else if (key == "--tills") o.tills = std::atoi(value.c_str());
    else if (key == "--sales") o.sales = std::atoi(value.c_str());
    else if (key == "--kills") o.kills = std::atoi(value.c_str());
    else if (key == "--kill-command") o.kill_command = value;
    else if (key == "--database") o.database = value;
    else return false;
  }
  return !o.hosts.empty() && o.tills > 0 && o.sales > 0 &&
         (o.kills == 0 || !o.kill_command.empty());
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: %s --hosts A[,B] --tills N --sales N [--kills N --kill-command C] "
                 "[--database NAME]\n",
                 argv[0]);
    return 2;
  }
  std::vector<std::string> goods, members;
  if (!prepare(o, goods, members)) {
    std::fprintf(stderr, "cannot prepare the database on %s\n", o.hosts[0].c_str());
    return 1;
  }
  const auto sales = plan(o, goods, members);
  std::vector<std::vector<SaleLog>> logs(sales.size());
  for (std::size_t t = 0; t < sales.size(); ++t) logs[t].resize(sales[t].size());
  Figures figures;
  const auto start = Steady::now();
  std::vector<std::thread> tills;
  for (int t = 0; t < o.tills; ++t)
    tills.emplace_back([&, t] {
      run_till(o, t, sales[static_cast<std::size_t>(t)], logs[static_cast<std::size_t>(t)], figures);
    });
  // A node is killed and brought back as the sales go on, evenly spread.
  const int total = o.tills * o.sales;
  bool kills_ok = true;
  for (int k = 1; k <= o.kills && kills_ok; ++k) {
    while (figures.done < total * k / (o.kills + 1))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kills_ok = std::system(o.kill_command.c_str()) == 0;
  }
  for (std::thread& till : tills) till.join();
  const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
  std::printf("%d tills x %d sales over %zu server(s), killed %d time(s): %.1f s, "
              "%d presses, %d told failed, %d unknown\n",
              o.tills, o.sales, o.hosts.size(), o.kills, seconds, figures.presses.load(),
              figures.failed.load(), figures.unknown.load());
  if (!kills_ok) {
    std::printf("the kill command failed\n");
    return 1;
  }
  int bad = 0;
  for (std::size_t node = 0; node < o.hosts.size(); ++node)
    bad |= check(o, node, sales, logs, goods, members);
  std::printf(bad ? "FAILED\n" : "ok\n");
  return bad;
}
