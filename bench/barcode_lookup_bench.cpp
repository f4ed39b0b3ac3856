// Measures a barcode point look-up on 100,000 goods through the program's
// data access (statement text, GBK conversion, quoting, stored result, field
// reads) beside the same statement through the bare client calls, and prints
// the ratio. Needs a MariaDB server: bench/run.sh starts a throwaway one.

#include "bench_common.h"
#include "database.h"
#include "sql_quote.h"
#include "test_database.h"

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace kasvel;
using namespace kasvel::bench;

constexpr int kGoods = 100000;
DbHandle g_db;

bool prepare(const char* host, const char* schema) {
  g_db = fresh_database(host, schema, "bench_store");
  if (!g_db) return false;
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
  bare_lookups(state, g_db->raw(), kGoods);
}
BENCHMARK(BM_BareClientLookup)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!prepare_from_environment(prepare)) return 1;
  run_and_print_ratio(argc, argv, "BM_DataAccessLookup", "BM_BareClientLookup", "data access / bare client");
  db_execute(g_db, "drop database bench_store");
  return 0;
}
