#pragma once
// Pieces the benchmarks share: a database of their own with the schema, the
// bare-client look-up they compare against, and a reporter that prints the
// ratio of two benchmarks.

#include "database.h"
#include "test_database.h"

#include "sql_quote.h"

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace kasvel::bench {

// The median of `v` (its upper middle for an even count; 0 when empty).
inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Goods codes spread over the index.
inline std::string code_of(int i) { return "69" + std::to_string(10000000000LL + i * 7919LL); }

// Creates the database `name` afresh with the schema; the connection to it,
// or none.
inline DbHandle fresh_database(const char* host, const char* schema, const std::string& name) {
  DbHandle admin = db_connect(host, "root", "", "", 3306);
  if (!admin) return nullptr;
  db_execute(admin, "drop database if exists " + name);
  if (!db_execute(admin, "create database " + name + " character set gbk")) return nullptr;
  DbHandle db = db_connect(host, "root", "", name, 3306);
  if (!db) return nullptr;
  std::ifstream in(schema);
  std::stringstream text;
  text << in.rdbuf();
  for (const std::string& statement : kasvel::test::sql_statements(text.str()))
    if (!db_execute(db, statement)) return nullptr;
  return db;
}

// `goods` goods of 12.5 each, and the member "M1" of the class "金卡"
// (no discount): what the sale benchmarks sell.
inline bool add_goods_and_member(const DbHandle& db, int goods) {
  std::string sql =
      "insert into spzj (tm2,jhj2,pm2,xsj2,fl2,jhl2,pym2,kcsx2,ghs2,kcxx2,scq2,bzq2,spzt2,hyj2,bz2,"
      "jsjf2,yxdz2) values ";
  for (int i = 0; i < goods; ++i)
    sql += std::string(i ? "," : "") + "(" + kasvel::sql_text(code_of(i)) + ",'9'," +
           kasvel::sql_text("商品" + std::to_string(i)) +
           ",'12.5','饮料','100000000','SP','','','','','','启用','11','','启用','启用')";
  return db_execute(db, sql) &&
         db_execute(db, "insert into xzhy set hykh6='M1',hyfl6='金卡',hyxm6='会员',ye6='0',"
                        "jf6='0',hysr6='',lxdz6=''") &&
         db_execute(db, "insert into hyfl set flmc5='金卡',hyzk5='1'");
}

// `goods` goods with a category and a supplier each, and `lines` sales lines
// of 2016-08 spread over the month one every `seconds_apart` seconds, three
// to an order, each selling one of the goods: what the export benchmarks
// read.
inline bool add_month_of_sales(const DbHandle& db, int goods, int lines, int seconds_apart) {
  const std::string g = std::to_string(goods);
  return db_execute(db,
                    "insert into spzj (tm2,pm2,fl2,ghs2) select concat('69', 10000000000 + seq *"
                    " 7919), concat('商品', seq), concat('分类', seq mod 40), concat('供货商',"
                    " seq mod 90) from seq_0_to_" +
                        std::to_string(goods - 1)) &&
         db_execute(db,
                    "insert into xsdh (xsdh7,sptm7,spmc7,yj7,zk7,sl7,xj7,xiaoji7,ssk7,hyxm7,hydj7,"
                    "gsye7,gsjf7,xssj7,syyxm7,hykh7,fkfs7) select concat('2016', lpad(seq div 3,"
                    " 12, '0')), concat('69', 10000000000 + (seq mod " + g +
                        ") * 7919), concat('商品', seq mod " + g +
                        "), '12.5', '1', '2', '12.5', '25', '75', '姓名', '普通客户', '0', '0',"
                        " timestamp '2016-08-01 00:00:00' + interval seq * " +
                        std::to_string(seconds_apart) +
                        " second, 'bench', '', '现金付款' from seq_0_to_" +
                        std::to_string(lines - 1));
}

// The same barcode look-up through the client library alone.
inline void bare_lookups(benchmark::State& state, MYSQL* mysql, int goods) {
  int i = 0;
  for (auto _ : state) {
    std::string sql = "select * from spzj where tm2 like '" + code_of((i++ * 31) % goods) + "'";
    mysql_real_query(mysql, sql.data(), sql.size());
    MYSQL_RES* res = mysql_store_result(mysql);
    MYSQL_ROW row = mysql_fetch_row(res);
    if (!row) state.SkipWithError("row not found");
    else benchmark::DoNotOptimize(row[2]);
    mysql_free_result(res);
  }
}

// Keeps each benchmark's time per iteration so a ratio can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      times[run.benchmark_name()] = run.GetAdjustedRealTime();
      cpu_times[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
  std::map<std::string, double> cpu_times;  // this process's own work
};

// The server and the schema that bench/run.sh passes in the environment,
// and the benchmark's data prepared on them; false (with a word on
// standard error) when either is missing or the preparation failed.
template <typename Prepare>
bool prepare_from_environment(Prepare prepare) {
  const char* host = std::getenv("KASVEL_TEST_DB_HOST");
  const char* schema = std::getenv("KASVEL_SCHEMA");
  if (host && schema && prepare(host, schema)) return true;
  std::fprintf(stderr, "bench: needs KASVEL_TEST_DB_HOST and KASVEL_SCHEMA (see bench/run.sh)\n");
  return false;
}

// Runs the benchmarks and prints how many times `ours` takes `bare`.
inline void run_and_print_ratio(int& argc, char** argv, const char* ours, const char* bare,
                                const char* what) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ours_time = reporter.times[ours];
  const double bare_time = reporter.times[bare];
  if (bare_time > 0) std::printf("%s: %.2f\n", what, ours_time / bare_time);
}

}  // namespace kasvel::bench
