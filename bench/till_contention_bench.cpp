// Six tills selling the same eight goods at once, 500 sales each: how many
// sales are refused, and how long the tills take. Each sale takes three to
// eight of the goods in an order of its own, every third one for one of three
// members (who earn points). Beside it, in the same run, the same sales as
// bare statements sent once each through the client library (no retry):
// first with the goods written by primary key, as the till writes them, then
// with the update left to the server's choice of index, which on a table of
// eight goods scans the whole index and locks other tills' goods out of
// order. The bare runs count the conflicts the till has to ride out.
// Needs a MariaDB server: bench/run.sh starts one.

#include "bench_common.h"
#include "cart.h"
#include "database.h"
#include "sale_records.h"
#include "sql_quote.h"

#include <mysql.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace kasvel;
using namespace kasvel::bench;

constexpr int kTills = 6;
constexpr int kSales = 500;
constexpr int kGoods = 8;
constexpr long long kStock = 1000000;

const char* g_host = nullptr;
std::vector<std::string> g_goods;
std::vector<std::string> g_members;

bool prepare(const char* host, const char* schema) {
  g_host = host;
  DbHandle db = fresh_database(host, schema, "bench_contention");
  if (!db) return false;
  for (int i = 0; i < kGoods; ++i)
    if (!db_execute(db, "insert into spzj set tm2=" + sql_text(code_of(i)) + ",pm2=" +
                            sql_text("商品" + std::to_string(i)) + ",xsj2='3',jhl2='" +
                            std::to_string(kStock) + "'"))
      return false;
  for (int i = 0; i < 3; ++i)
    if (!db_execute(db, "insert into xzhy set hykh6='M" + std::to_string(i) + "',ye6='0',jf6='0'"))
      return false;
  db_execute(db, "analyze table spzj");
  g_goods = test::column_values(db, "select spzjid2 from spzj order by spzjid2");
  g_members = test::column_values(db, "select xzhyid6 from xzhy order by xzhyid6");
  return g_goods.size() == kGoods && g_members.size() == 3;
}

struct PlannedSale {
  std::vector<std::string> goods;  // ids, in the order of the cart
  std::string member;              // "" for none
};

// The same sales for every run: till t's sale s.
std::vector<std::vector<PlannedSale>> plan() {
  std::vector<std::vector<PlannedSale>> tills(kTills);
  std::mt19937 random(20250101);
  for (auto& sales : tills) {
    for (int s = 0; s < kSales; ++s) {
      PlannedSale sale;
      sale.goods = g_goods;
      std::shuffle(sale.goods.begin(), sale.goods.end(), random);
      sale.goods.resize(3 + random() % 6);
      if (s % 3 == 0) sale.member = g_members[random() % g_members.size()];
      sales.push_back(sale);
    }
  }
  return tills;
}

struct RunResult {
  int refused = 0;
  double seconds = 0;
  std::string first_error;
};

template <typename Till>
RunResult run_tills(Till till) {
  std::atomic<int> refused{0};
  std::mutex error_mutex;
  RunResult result;
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < kTills; ++t)
    threads.emplace_back([&, t] {
      std::string error;
      const int n = till(t, error);
      refused += n;
      std::lock_guard lock(error_mutex);
      if (result.first_error.empty()) result.first_error = error;
    });
  for (std::thread& thread : threads) thread.join();
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.refused = refused;
  return result;
}

// The tills' own sales through record_sale, with its retries.
RunResult through_the_till(const std::vector<std::vector<PlannedSale>>& sales, const char* run) {
  return run_tills([&](int t, std::string& error) {
    DbHandle db = db_connect(g_host, "root", "", "bench_contention", 3306);
    int refused = 0;
    for (int s = 0; s < kSales; ++s) {
      const PlannedSale& planned = sales[static_cast<std::size_t>(t)][static_cast<std::size_t>(s)];
      SaleHeader sale;
      sale.order_number = std::string(run) + std::to_string(t) + "-" + std::to_string(s);
      sale.amount = "9";
      sale.sold_at = "2016-08-11 06:20:30";
      sale.cashier = "till" + std::to_string(t);
      sale.payment_kind = "现金付款";
      sale.member_id = planned.member;
      sale.points_earned = "3";
      std::vector<CartLine> lines;
      for (const std::string& id : planned.goods)
        lines.push_back({"", "商品", "3", "1", "1", "3", "3", id, "", "1", "3", ""});
      const SaleOutcome outcome = record_sale(db, sale, lines);
      if (!outcome.ok) {
        ++refused;
        if (error.empty()) error = outcome.error;
      }
    }
    return refused;
  });
}

// The same statements sent bare, once each: a conflict is counted, not
// ridden out.
RunResult bare(const std::vector<std::vector<PlannedSale>>& sales, bool by_primary_key,
               const char* run) {
  return run_tills([&](int t, std::string& error) {
    DbHandle db = db_connect(g_host, "root", "", "bench_contention", 3306);
    MYSQL* mysql = db->raw();
    const std::string force = by_primary_key ? " force index (primary)" : "";
    int conflicts = 0;
    for (int s = 0; s < kSales; ++s) {
      const PlannedSale& planned = sales[static_cast<std::size_t>(t)][static_cast<std::size_t>(s)];
      std::vector<std::string> ids = planned.goods;
      std::sort(ids.begin(), ids.end(), [](const auto& a, const auto& b) { return std::stoll(a) < std::stoll(b); });
      std::string list, cases, rows;
      for (const std::string& id : ids) {
        list += (list.empty() ? "" : ",") + id;
        cases += " when " + id + " then jhl2-1";
      }
      for (std::size_t i = 0; i < planned.goods.size(); ++i)
        rows += std::string(i ? "," : "") + "('" + run + std::to_string(t) + "-" +
                std::to_string(s) + "','x','商品','3','1','1','3','3','9','2016-08-11 06:20:30')";
      std::vector<std::string> statements = {
          "start transaction",
          "select spzjid2,jhl2 from spzj" + force + " where spzjid2 in (" + list +
              ") order by spzjid2 for update",
          "update spzj" + force + " set jhl2=case spzjid2" + cases + " end where spzjid2 in (" +
              list + ")"};
      if (!planned.member.empty()) {
        statements.push_back("select ye6,jf6 from xzhy where xzhyid6=" + planned.member +
                             " for update");
        statements.push_back("update xzhy set jf6=jf6+3 where xzhyid6=" + planned.member);
      }
      statements.push_back(
          "insert into xsdh (xsdh7,sptm7,spmc7,yj7,zk7,sl7,xj7,xiaoji7,ssk7,xssj7) values " + rows);
      statements.push_back("commit");
      for (const std::string& sql : statements) {
        if (mysql_real_query(mysql, sql.data(), sql.size()) != 0) {
          ++conflicts;
          if (error.empty()) error = mysql_error(mysql);
          mysql_real_query(mysql, "rollback", 8);
          break;
        }
        if (MYSQL_RES* res = mysql_store_result(mysql)) mysql_free_result(res);
      }
    }
    return conflicts;
  });
}

void print(const char* what, const RunResult& r) {
  std::printf("%-44s %8d %10.2f %10.0f   %s\n", what, r.refused, r.seconds,
              kTills * kSales / (r.seconds > 0 ? r.seconds : 1), r.first_error.c_str());
}

}  // namespace

int main() {
  if (!prepare_from_environment(prepare)) return 1;
  const auto sales = plan();
  std::printf("%d tills x %d sales on %d goods\n", kTills, kSales, kGoods);
  std::printf("%-44s %8s %10s %10s   %s\n", "run", "refused", "seconds", "sales/s", "first error");
  print("till (record_sale, retried for a time)", through_the_till(sales, "T"));
  print("bare, by primary key, no retry (conflicts)", bare(sales, true, "P"));
  print("bare, server's index choice, no retry", bare(sales, false, "S"));
  DbHandle db = db_connect(g_host, "root", "", "", 3306);
  db_execute(db, "drop database bench_contention");
  return 0;
}
