// Measures the goods import at 10,000 and 100,000 goods: the time the
// storing takes (the usable rows checked, the repeated barcodes looked up,
// the rows written many to a statement, one transaction) beside the bare
// multi-row inserts of the same rows sent through the client library in one
// transaction, in turns, with their medians and ratio; the time the reading
// of the workbook takes; and the peak memory of a whole import through the
// import window (reading, preview, storing), each size in a process of its
// own, beside what that process held before it began.
// Needs a MariaDB server (bench/run.sh starts a throwaway one).

#include "bench_common.h"
#include "bench_services.h"
#include "database.h"
#include "gbk.h"
#include "goods_sheet.h"
#include "product_import_window.h"
#include "run_directory.h"
#include "sql_quote.h"
#include "workbook.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <mysql.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace kasvel;
using namespace kasvel::bench;
namespace fs = std::filesystem;

constexpr const char* kDatabase = "bench_import";
constexpr std::size_t kRowsPerStatement = 1000;

// A goods row as a shop's sheet holds it: every goods different.
std::vector<std::string> goods_row(int i) {
  const std::string n = std::to_string(i);
  return {"69" + std::to_string(10000000000LL + i * 7919LL),
          "3.2",
          "康师傅红烧牛肉面" + n,
          "5.5",
          "方便食品",
          "100",
          "KSFHSNRM" + n,
          "500",
          "供货商" + std::to_string(i % 50),
          "10",
          "2024-05-01",
          "12个月",
          "启用",
          "5",
          i % 10 == 0 ? "整箱" : "",
          "启用",
          "启用"};
}

fs::path write_workbook(const fs::path& folder, int goods) {
  const fs::path file = folder / ("goods" + std::to_string(goods) + ".xlsx");
  TextWorkbookWriter writer(file);
  for (int k = 0; k < kGoodsSheetColumns; ++k) writer.write_text(0, k, kGoodsExportTitles[k]);
  for (int i = 0; i < goods; ++i) {
    const auto cells = goods_row(i);
    for (int k = 0; k < kGoodsSheetColumns; ++k) writer.write_text(i + 1, k, cells[static_cast<std::size_t>(k)]);
  }
  if (!writer.close()) std::fprintf(stderr, "bench: %s\n", writer.error().c_str());
  return file;
}

long status_kb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
  return 0;
}

void run(MYSQL* mysql, const std::string& sql) {
  if (mysql_real_query(mysql, sql.data(), sql.size()) != 0)
    std::fprintf(stderr, "bench: %s\n", mysql_error(mysql));
  if (MYSQL_RES* res = mysql_store_result(mysql)) mysql_free_result(res);
}

// The same rows in the same multi-row inserts, as GBK statements made
// beforehand.
std::vector<std::string> bare_statements(int goods) {
  const std::string head =
      "insert into spzj (tm2,jhj2,pm2,xsj2,fl2,jhl2,pym2,kcsx2,ghs2,kcxx2,scq2,bzq2,spzt2,hyj2,"
      "bz2,jsjf2,yxdz2) values ";
  std::vector<std::string> out;
  std::string sql;
  for (int i = 0; i < goods; ++i) {
    if (sql.empty()) sql = head;
    else sql += ",";
    sql += "(";
    const auto cells = goods_row(i);
    for (std::size_t k = 0; k < cells.size(); ++k) sql += (k ? "," : "") + sql_text(cells[k]);
    sql += ")";
    if ((i + 1) % kRowsPerStatement == 0 || i + 1 == goods) {
      out.push_back(*utf8_to_gbk(sql));
      sql.clear();
    }
  }
  return out;
}

// The whole import through the window, in this process: prints the peak
// memory and what the process held before.
int measure_peak(const char* host, const fs::path& file) {
  BenchServices bench;
  bench.databases.store_db.replace(db_connect(host, "root", "", kDatabase, 3306));
  if (!bench.databases.store_db.get()) return 1;
  const long before = status_kb("VmRSS:");
  {
    ProductImportWindow window(bench.services, file.string());
    window.show();
    QCoreApplication::processEvents();
    window.import_goods_rows();
  }
  const long peak = status_kb("VmHWM:");
  std::printf("%ld %ld\n", before, peak);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const char* host = std::getenv("KASVEL_TEST_DB_HOST");
  if (argc == 3 && std::string(argv[1]) == "--peak") return host ? measure_peak(host, argv[2]) : 1;

  DbHandle db;
  if (!prepare_from_environment([&](const char* h, const char* schema) {
        db = fresh_database(h, schema, kDatabase);
        return db != nullptr;
      }))
    return 1;
  const fs::path folder = fs::temp_directory_path() / "kasvel_import_bench";
  fs::create_directories(folder);

  std::printf("%8s %11s %12s %12s %8s %12s %14s %14s\n", "goods", "statements", "import (ms)",
              "bare (ms)", "ratio", "read (ms)", "base (MB)", "peak (MB)");
  for (int goods : {10000, 100000}) {
    const fs::path file = write_workbook(folder, goods);
    const std::vector<std::string> bare = bare_statements(goods);
    const int rounds = goods == 100000 ? 5 : 15;
    std::vector<double> ours, theirs, reading;
    std::uint64_t statements = 0;
    for (int round = 0; round < rounds; ++round) {
      QElapsedTimer clock;
      clock.start();
      SheetReading read = read_first_sheet(file, goods_sheet_limits());
      const GoodsSheet sheet(std::move(read.sheet));
      reading.push_back(clock.nsecsElapsed() / 1e6);

      db_execute(db, "truncate table spzj");
      const std::uint64_t sent = db->statements_sent();
      clock.restart();
      const GoodsImportOutcome outcome = import_goods(db, sheet);
      ours.push_back(clock.nsecsElapsed() / 1e6);
      statements = db->statements_sent() - sent;
      if (outcome.stored != goods) std::fprintf(stderr, "bench: stored %d\n", outcome.stored);

      db_execute(db, "truncate table spzj");
      clock.restart();
      run(db->raw(), "start transaction");
      for (const std::string& sql : bare) run(db->raw(), sql);
      run(db->raw(), "commit");
      theirs.push_back(clock.nsecsElapsed() / 1e6);
    }
    db_execute(db, "truncate table spzj");
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--peak"), QString::fromStdString(file.string())});
    child.waitForFinished(-1);
    long before = 0, peak = 0;
    std::sscanf(child.readAllStandardOutput().constData(), "%ld %ld", &before, &peak);
    const double o = median(ours), b = median(theirs);
    std::printf("%8d %11llu %12.1f %12.1f %8.2f %12.1f %14.1f %14.1f\n", goods,
                static_cast<unsigned long long>(statements), o, b, b > 0 ? o / b : 0,
                median(reading), before / 1024.0, peak / 1024.0);
  }
  fs::remove_all(folder);
  db_execute(db, std::string("drop database ") + kDatabase);
  return 0;
}
