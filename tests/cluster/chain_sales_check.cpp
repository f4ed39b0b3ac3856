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
// returns once it is back. A till behaves as a cashier obeying the
// till's messages: a sale told stored is done; told failed ("please try
// again") or unknown, the same sale is sent again under the same order
// number, with the time of the new press. Each press carries a time of its
// own, so the rows stored tell which press stored them.
//
// Checked at the end, on both nodes: every sale told stored is stored
// exactly once (all its lines, all its reminder rows, by one press), no
// press told failed stored anything, no sale left unstored wrote anything,
// and the stock, points and balances equal their start less or plus exactly
// the stored sales. Exit status 0 when all holds, 1 otherwise.

#include "cart.h"
#include "database.h"
#include "numbers.h"
#include "sale_records.h"
#include "sql_quote.h"
#include "test_database.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace kasvel;
using Clock = std::chrono::steady_clock;

struct Options {
  std::vector<std::string> hosts;
  int tills = 6;
  int sales = 300;
  int kills = 0;
  std::string kill_command;
  std::string database = "chain_check";
  std::string schema = KASVEL_SOURCE_DIR "/db/store.sql";
};

constexpr int kGoods = 8;
constexpr int kMembers = 3;
constexpr long long kStartStock = 1000000;
constexpr long long kStartBalance = 1000000;
// A sale is pressed again for at most this long before the till gives up.
constexpr auto kGiveUpAfter = std::chrono::seconds(120);

DbHandle connect(const Options& o, std::size_t node, const std::string& database) {
  return db_connect(o.hosts[node % o.hosts.size()], "root", "", database, 3306);
}

std::string read_one(const DbHandle& db, const std::string& sql) {
  std::string value;
  db_read_field(db_query(db, sql), 0, value);
  return value;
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
  for (int i = 0; i < kGoods; ++i)
    if (!db_execute(db, "insert into spzj set tm2='G" + std::to_string(i) + "',pm2=" +
                            sql_text("商品" + std::to_string(i)) + ",xsj2='3',jhl2='" +
                            std::to_string(kStartStock) + "'"))
      return false;
  for (int i = 0; i < kMembers; ++i)
    if (!db_execute(db, "insert into xzhy set hykh6='M" + std::to_string(i) + "',ye6='" +
                            std::to_string(kStartBalance) + "',jf6='0'"))
      return false;
  goods = test::column_values(db, "select spzjid2 from spzj order by spzjid2");
  members = test::column_values(db, "select xzhyid6 from xzhy order by xzhyid6");
  return goods.size() == kGoods && members.size() == kMembers;
}

struct PlannedSale {
  std::vector<std::pair<std::string, int>> lines;  // goods id, quantity
  std::string member;                              // "" for none
  std::string points;                              // earned, with a member
  std::string charge;                              // card charge, "" for none
};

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

// What a till was told of one sale, press by press.
struct SaleLog {
  std::vector<std::string> failed_presses;  // times of presses told "not stored"
  std::string stored_press;                 // time of the press told stored, "" for none
  int unknown = 0;
};

std::string press_time(int till, int sale, int press) {
  // Each till a year of its own, each press of each sale a second of its own.
  const long long second = static_cast<long long>(sale) * 1000 + press;
  const std::time_t at = static_cast<std::time_t>(1893456000LL /* 2030-01-01 */ +
                                                  till % 60 * 31622400LL + second % 31536000LL);
  std::tm parts{};
  gmtime_r(&at, &parts);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

std::string order_of(int till, int sale) { return "C" + std::to_string(till) + "-" + std::to_string(sale); }
std::string cashier_of(int till) { return "till" + std::to_string(till); }

struct Figures {
  std::atomic<int> done{0};
  std::atomic<int> presses{0};
  std::atomic<int> unknown{0};
  std::atomic<int> failed{0};
};

void run_till(const Options& o, int till, const std::vector<PlannedSale>& sales,
              std::vector<SaleLog>& log, Figures& figures) {
  DbHandle db = connect(o, static_cast<std::size_t>(till), o.database);
  for (int s = 0; s < static_cast<int>(sales.size()); ++s) {
    const PlannedSale& planned = sales[static_cast<std::size_t>(s)];
    SaleHeader sale;
    sale.order_number = order_of(till, s);
    sale.amount = "9";
    sale.cashier = cashier_of(till);
    sale.payment_kind = planned.charge.empty() ? "现金付款" : "会员卡付款";
    sale.member_id = planned.member;
    sale.points_earned = planned.points;
    sale.add_points = !planned.member.empty();
    sale.reminder_start = "2030年1月1日";
    sale.reminder_due = "2030年1月8日";
    std::vector<CartLine> lines;
    for (const auto& [id, quantity] : planned.lines)
      lines.push_back({"G", "商品", "3", "1", std::to_string(quantity), "3", "3", id, "", "1", "3", ""});
    CardCharge charge{planned.charge};
    SaleLog& entry = log[static_cast<std::size_t>(s)];
    const auto give_up = Clock::now() + kGiveUpAfter;
    for (int press = 0; press < 1000 && Clock::now() < give_up;) {
      if (!db) {
        // The node is down: the till waits until it answers again.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        db = connect(o, static_cast<std::size_t>(till), o.database);
        continue;
      }
      sale.sold_at = press_time(till, s, press++);
      ++figures.presses;
      const SaleOutcome outcome =
          record_sale(db, sale, lines, planned.charge.empty() ? nullptr : &charge);
      if (outcome.ok) {
        entry.stored_press = sale.sold_at;
        break;
      }
      if (outcome.unknown) {
        ++entry.unknown;
        ++figures.unknown;
      } else {
        entry.failed_presses.push_back(sale.sold_at);
        ++figures.failed;
      }
      // A connection that failed is opened again, as the till's keep-alive
      // does; a node that refuses work while it joins is given a moment, as
      // a cashier reading the message would.
      db = connect(o, static_cast<std::size_t>(till), o.database);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ++figures.done;
  }
}



struct StoredSale {
  int rows = 0;
  std::map<std::string, int> by_press;  // sale time -> rows
  int reminders = 0;
};

int check(const Options& o, std::size_t node, const std::vector<std::vector<PlannedSale>>& plan,
          const std::vector<std::vector<SaleLog>>& logs, const std::vector<std::string>& goods,
          const std::vector<std::string>& members) {
  DbHandle db = connect(o, node, o.database);
  if (!db) {
    std::printf("node %zu: cannot connect\n", node + 1);
    return 1;
  }
  // Reads see every write the cluster has committed.
  db_execute(db, "set session wsrep_sync_wait=1");
  std::map<std::string, StoredSale> stored;
  {
    DbRows rows = db_query(db, "select xsdh7, xssj7, count(*) from xsdh group by xsdh7, xssj7");
    for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
      std::string order, time, count;
      db_read_field(rows, 0, order);
      db_read_field(rows, 1, time);
      db_read_field(rows, 2, count);
      stored[order].rows += std::stoi(count);
      stored[order].by_press[time] += std::stoi(count);
    }
    DbRows reminders = db_query(db, "select tixodh, count(*) from tixo group by tixodh");
    for (std::uint64_t i = 0; i < db_row_count(reminders); ++i, db_next_row(reminders)) {
      std::string order, count;
      db_read_field(reminders, 0, order);
      db_read_field(reminders, 1, count);
      stored[order].reminders += std::stoi(count);
    }
  }
  int lost = 0, doubled = 0, half = 0, failed_but_stored = 0, unstored_wrote = 0, gave_up = 0;
  std::map<std::string, double> stock, points, balance;
  for (std::size_t t = 0; t < plan.size(); ++t) {
    for (std::size_t s = 0; s < plan[t].size(); ++s) {
      const PlannedSale& sale = plan[t][s];
      const SaleLog& log = logs[t][s];
      const std::string order = order_of(static_cast<int>(t), static_cast<int>(s));
      const auto found = stored.find(order);
      const StoredSale none;
      const StoredSale& got = found == stored.end() ? none : found->second;
      const int lines = static_cast<int>(sale.lines.size());
      for (const std::string& press : log.failed_presses)
        if (got.by_press.count(press)) ++failed_but_stored;
      if (log.stored_press.empty()) {
        ++gave_up;
        if (got.rows || got.reminders) ++unstored_wrote;
        continue;
      }
      const auto tell = [&](const char* what) {
        if (node == 0)
          std::printf("  %s: %s, %d lines, %zu presses told failed, %d unknown, stored by %s; "
                      "rows %d over %zu presses, reminders %d\n",
                      order.c_str(), what, lines, log.failed_presses.size(), log.unknown,
                      log.stored_press.c_str(), got.rows, got.by_press.size(), got.reminders);
      };
      if (got.rows == 0) {
        ++lost;
        if (got.reminders) ++half;
        tell("lost");
        continue;
      }
      if (got.by_press.size() > 1 || got.rows > lines || got.reminders > lines) {
        ++doubled;
        tell("doubled");
      } else if (got.rows != lines || got.reminders != lines) {
        ++half;
        tell("half-written");
      }
      // The sale counts once, whoever stored it.
      for (const auto& [id, quantity] : sale.lines) stock[id] += quantity;
      if (!sale.member.empty()) {
        points[sale.member] += text_to_number(sale.points);
        if (!sale.charge.empty()) balance[sale.member] += text_to_number(sale.charge);
      }
    }
  }
  int wrong_stock = 0, wrong_account = 0;
  for (const std::string& id : goods) {
    const std::string now = read_one(db, "select jhl2 from spzj where spzjid2=" + id);
    if (now != number_text(static_cast<double>(kStartStock) - stock[id])) {
      ++wrong_stock;
      std::printf("node %zu: goods %s stock %s, expected %s\n", node + 1, id.c_str(), now.c_str(),
                  number_text(static_cast<double>(kStartStock) - stock[id]).c_str());
    }
  }
  for (const std::string& id : members) {
    const std::string jf = read_one(db, "select jf6 from xzhy where xzhyid6=" + id);
    const std::string ye = read_one(db, "select ye6 from xzhy where xzhyid6=" + id);
    const std::string want_jf = number_text(points[id]);
    const std::string want_ye = number_text(static_cast<double>(kStartBalance) - balance[id]);
    if (jf != want_jf || ye != want_ye) {
      ++wrong_account;
      std::printf("node %zu: member %s points %s (expected %s), balance %s (expected %s)\n",
                  node + 1, id.c_str(), jf.c_str(), want_jf.c_str(), ye.c_str(), want_ye.c_str());
    }
  }
  std::printf(
      "node %zu: lost %d, doubled %d, half-written %d, told failed but stored %d, "
      "given up %d (of which wrote something %d), wrong stock %d, wrong member accounts %d\n",
      node + 1, lost, doubled, half, failed_but_stored, gave_up, unstored_wrote, wrong_stock,
      wrong_account);
  return lost + doubled + half + failed_but_stored + unstored_wrote + wrong_stock + wrong_account > 0
             ? 1
             : 0;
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
  const auto start = Clock::now();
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
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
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
