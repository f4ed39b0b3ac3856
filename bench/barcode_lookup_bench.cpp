// Measures a barcode point look-up on 100,000 goods through the program's
// data access (statement text, GBK conversion, quoting, stored result, field
// reads) beside the same statement through the bare client calls on a plain
// connection, and prints the ratio. It also prints what the guard against a
// dead link costs a look-up: the look-up under the till's time limits
// (DbTimeLimit) against the same without them, and the bare statement on the
// program's connection (whose socket waits go through the program's bounded
// wait, its link watched by keep-alive) against a plain one. Needs a MariaDB
// server: bench/run.sh starts a throwaway one.

#include "bench_common.h"
#include "floor.h"
#include "database.h"
#include "sql_quote.h"
#include "test_database.h"

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace kasvel;
using namespace kasvel::bench;

constexpr int kGoods = 100000;
DbHandle g_db;
std::unique_ptr<PlainLink> g_plain;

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

void look_up(benchmark::State& state, bool limited) {
  int i = 0;
  for (auto _ : state) {
    std::string code = code_of((i++ * 31) % kGoods);
    std::optional<DbTimeLimit> limit;
    if (limited) limit.emplace(kDbLookUpLimits);
    DbRows rows = db_query(g_db, "select * from spzj where tm2 like " + sql_like_equal(code));
    std::string name, price;
    db_read_field(rows, "pm2", name);
    db_read_field(rows, "xsj2", price);
    if (db_row_count(rows) != 1) state.SkipWithError("row not found");
    benchmark::DoNotOptimize(name);
  }
}

// The four alternate, a round of each at a time, so that what the server
// and the machine do meanwhile falls on all alike.
void BM_DataAccessLookup(benchmark::State& state) { look_up(state, false); }
void BM_LimitedLookup(benchmark::State& state) { look_up(state, true); }
void BM_BareClientLookup(benchmark::State& state) { bare_lookups(state, g_plain->raw(), kGoods); }
void BM_BareOnProgramLink(benchmark::State& state) { bare_lookups(state, g_db->raw(), kGoods); }

}  // namespace

int main(int argc, char** argv) {
  if (!prepare_from_environment(prepare)) return 1;
  g_plain = std::make_unique<PlainLink>(std::getenv("KASVEL_TEST_DB_HOST"), "bench_store", 3306);
  if (!*g_plain) return 1;
  for (int round = 0; round < 8; ++round) {
    const std::string n = "/round:" + std::to_string(round);
    benchmark::RegisterBenchmark(("BM_DataAccessLookup" + n).c_str(), BM_DataAccessLookup)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_LimitedLookup" + n).c_str(), BM_LimitedLookup)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_BareClientLookup" + n).c_str(), BM_BareClientLookup)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_BareOnProgramLink" + n).c_str(), BM_BareOnProgramLink)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The least of the rounds of each: the cost of the work itself, least
  // disturbed. The guard is work of this process, so its cost is read in
  // this process's processor time; the time the server takes is the same
  // for all four.
  const auto least = [&](const std::map<std::string, double>& times, const std::string& name) {
    double best = 0;
    for (const auto& [run, time] : times)
      if (run.rfind(name + "/", 0) == 0 && (best == 0 || time < best)) best = time;
    return best;
  };
  const auto& wall = reporter.times;
  const auto& cpu = reporter.cpu_times;
  const double ours = least(wall, "BM_DataAccessLookup"), bare = least(wall, "BM_BareClientLookup");
  const double ours_cpu = least(cpu, "BM_DataAccessLookup"),
               limited_cpu = least(cpu, "BM_LimitedLookup"),
               bare_cpu = least(cpu, "BM_BareClientLookup"),
               bare_ours_cpu = least(cpu, "BM_BareOnProgramLink");
  if (bare > 0 && ours_cpu > 0 && bare_cpu > 0) {
    std::printf("data access / bare client: %.2f\n", ours / bare);
    std::printf("the look-up limits' cost a look-up, in processor time: %+.2f us of %.2f (%+.1f%%)\n",
                limited_cpu - ours_cpu, ours_cpu, 100 * (limited_cpu - ours_cpu) / ours_cpu);
    std::printf("the program's bounded socket waits and watched link, a bare statement: "
                "%+.2f us of %.2f (%+.1f%%)\n",
                bare_ours_cpu - bare_cpu, bare_cpu, 100 * (bare_ours_cpu - bare_cpu) / bare_cpu);
  }
  g_plain.reset();
  db_execute(g_db, "drop database bench_store");
  return 0;
}
