// Measures a barcode point look-up on 100,000 goods through the program's
// data access (statement text, GBK conversion, quoting, stored result, field
// reads) beside the same statement through the bare client calls, and prints
// the ratio. Needs a MariaDB server: bench/run.sh starts a throwaway one.

#include "database.h"
#include "sql_quote.h"
#include "test_database.h"

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

using namespace kasvel;

constexpr int kGoods = 100000;
DbHandle g_db;

std::string code_of(int i) { return "69" + std::to_string(10000000000LL + i * 7919LL); }

bool load_schema(const char* path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  for (const std::string& statement : kasvel::test::sql_statements(text.str()))
    if (!db_execute(g_db, statement)) return false;
  return true;
}

bool prepare(const char* host, const char* schema) {
  DbHandle admin = db_connect(host, "root", "", "", 3306);
  if (!admin) return false;
  db_execute(admin, "drop database if exists bench_store");
  if (!db_execute(admin, "create database bench_store character set gbk")) return false;
  g_db = db_connect(host, "root", "", "bench_store", 3306);
  if (!g_db || !load_schema(schema)) return false;
  for (int start = 0; start < kGoods; start += 1000) {
    std::string sql = "insert into spzj (tm2, pm2, pym2, xsj2, hyj2, jhl2, spzt2) values ";
    for (int i = start; i < start + 1000; ++i) {
      if (i > start) sql += ",";
      sql += "(" + sql_text(code_of(i)) + "," + sql_text("商品" + std::to_string(i)) +
             ",'SP','12.5','11','100','启用')";
    }
    if (!db_execute(g_db, sql)) return false;
  }
  return true;
}

void BM_DataAccessLookup(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    std::string code = code_of((i++ * 31) % kGoods);
    DbRows rows = db_query(g_db, "select * from spzj where tm2 like " + sql_like_equal(code));
    std::string name, price;
    db_read_field(rows, "pm2", name);
    db_read_field(rows, "xsj2", price);
    if (db_row_count(rows) != 1) state.SkipWithError("row not found");
    benchmark::DoNotOptimize(name);
  }
}
BENCHMARK(BM_DataAccessLookup)->Unit(benchmark::kMicrosecond);

void BM_BareClientLookup(benchmark::State& state) {
  MYSQL* mysql = g_db->raw();
  int i = 0;
  for (auto _ : state) {
    std::string sql = "select * from spzj where tm2 like '" + code_of((i++ * 31) % kGoods) + "'";
    mysql_real_query(mysql, sql.data(), sql.size());
    MYSQL_RES* res = mysql_store_result(mysql);
    MYSQL_ROW row = mysql_fetch_row(res);
    if (!row) state.SkipWithError("row not found");
    else benchmark::DoNotOptimize(row[2]);
    mysql_free_result(res);
  }
}
BENCHMARK(BM_BareClientLookup)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time per iteration so the ratio can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  const char* host = std::getenv("KASVEL_TEST_DB_HOST");
  const char* schema = std::getenv("KASVEL_SCHEMA");
  if (!host || !schema || !prepare(host, schema)) {
    std::fprintf(stderr, "bench: needs KASVEL_TEST_DB_HOST and KASVEL_SCHEMA (see bench/run.sh)\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double ours = reporter.times["BM_DataAccessLookup"];
  double bare = reporter.times["BM_BareClientLookup"];
  if (bare > 0) std::printf("data access / bare client: %.2f\n", ours / bare);
  db_execute(g_db, "drop database bench_store");
  return 0;
}
