// Measures the sales export's read as the shop owner waits for it: 800,000
// sales lines of one month over 5,000 goods, from 查询 in the export window
// until its list holds them. Ours reads and makes the lines on a thread and
// connections of its own while the window thread serves its windows (the
// notice up, counting the lines made). Beside it, in the same run and in
// turns, the read as the window did it before: the same data function on the
// program's store and look-up connections, on the window thread, serving the
// windows only while a statement waits on the network (read_waiting), its
// lines then put in the same window's list. Prints min and median of 9 for
// both and the ratio of the medians; for each, the longest the window thread
// went without a tick of a 50 ms timer, and the peak resident memory of the
// process during the read (VmHWM of /proc/self/status, its mark reset just
// before) with how much of it the read added.
//
// Needs a MariaDB server (bench/run.sh starts a throwaway one) and a screen
// (bench/run.sh starts Xvfb).

#include "bench_common.h"
#include "bench_services.h"
#include "database.h"
#include "sales_export_window.h"
#include "sales_line_lists.h"
#include "shop_settings.h"
#include "text_table_model.h"
#include "window_read.h"
#include "window_gaps.h"

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kasvel;
using namespace kasvel::bench;

constexpr int kLines = 800000;
constexpr int kGoods = 5000;
constexpr int kRounds = 9;
DbHandle g_db;

bool prepare(const char* host, const char* schema) {
  g_db = fresh_database(host, schema, "bench_export_read");
  return g_db && add_month_of_sales(g_db, kGoods, kLines, 3);
}

// A figure of /proc/self/status in KiB ("VmHWM:", "VmRSS:"), 0 when unread.
long status_kib(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  return 0;
}

// The peak resident memory starts again from what the process holds now.
void reset_peak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

struct Read {
  double ms = 0;
  qint64 longest_gap = 0;  // without a tick of the window thread's timer
  long peak_kib = 0;
  long added_kib = 0;  // the peak above what the process held before
  int listed = 0;
};

// An export window on the month, on screen; a fresh one for each read, its
// list empty, so that no earlier read's lines count in its memory.
std::unique_ptr<SalesExportWindow> month_window(BenchServices& bench) {
  auto window = std::make_unique<SalesExportWindow>(bench.services);
  window->findChild<QDateEdit*>("日期框1")->setDate(QDate(2016, 8, 1));
  window->findChild<QDateEdit*>("日期框2")->setDate(QDate(2016, 8, 31));
  window->move(0, 0);
  window->show();
  QCoreApplication::processEvents();
  return window;
}

// Runs `read` (which fills `window`'s list) with a 50 ms timer ticking on the
// window thread.
Read measure(SalesExportWindow& window, const std::function<void()>& read) {
  reset_peak();
  const long before = status_kib("VmRSS:");
  const test::WindowGaps gaps = test::window_gaps_during(read);
  Read r;
  r.ms = gaps.took_ms;
  r.longest_gap = gaps.longest_ms;
  r.peak_kib = status_kib("VmHWM:");
  r.added_kib = r.peak_kib - before;
  r.listed = window.findChild<QTableView*>("超级列表框1")->model()->rowCount();
  return r;
}

Read ours(BenchServices& bench) {
  const auto window = month_window(bench);
  return measure(*window, [&] { window->findChild<QPushButton*>("图形按钮2")->click(); });
}

// As the window read before: on the program's connections, on the window
// thread, then into the same window's list.
Read todays(BenchServices& bench) {
  const auto window = month_window(bench);
  auto* model =
      dynamic_cast<TextTableModel*>(window->findChild<QTableView*>("超级列表框1")->model());
  return measure(*window, [&] {
    const DbHandle sales_db = bench.databases.store_db;
    const DbHandle goods_db = bench.databases.lookup_db;
    SalesExportLines read = read_waiting(bench.services, [&] {
      return sales_export_lines(sales_db, goods_db, window->range_start_text(),
                                window->range_end_text());
    });
    if (read.lines) model->set_table(std::make_shared<const TextTable>(std::move(*read.lines)));
  });
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::printf("preparing %d sales lines...\n", kLines);
  if (!prepare_from_environment(prepare)) return 1;
  const std::filesystem::path run =
      std::filesystem::temp_directory_path() / "kasvel_export_read_bench";
  std::filesystem::create_directories(run);
  ShopSettings(run).set_shop_name("测试小店");
  BenchServices bench;
  bench.session.run_dir = run;
  bench.databases.store_db.replace(g_db);
  bench.databases.lookup_db.replace(
      db_connect(g_db->address().host.c_str(), "root", "", "bench_export_read", 3306));

  // A round of each first that is not counted: both then read from a warm
  // server.
  ours(bench);
  todays(bench);
  std::vector<Read> ours_reads, todays_reads;
  for (int round = 0; round < kRounds; ++round) {
    // Each goes first in turn: neither always reads after the other.
    if (round % 2 == 0) ours_reads.push_back(ours(bench));
    todays_reads.push_back(todays(bench));
    if (round % 2 == 1) ours_reads.push_back(ours(bench));
  }
  const auto ms = [](const std::vector<Read>& reads) {
    std::vector<double> out;
    for (const Read& r : reads) out.push_back(r.ms);
    return out;
  };
  const auto most = [](const std::vector<Read>& reads, auto field) {
    long long m = 0;
    for (const Read& r : reads) m = std::max<long long>(m, r.*field);
    return m;
  };
  std::printf("%-22s %7s %9s %9s %9s %11s %11s\n", "export read, 1 month", "lines", "min ms",
              "med ms", "gap ms", "peak KiB", "added KiB");
  for (const auto& [what, reads] : {std::pair{"ours (read apart)", &ours_reads},
                                    std::pair{"today (window thread)", &todays_reads}}) {
    const std::vector<double> times = ms(*reads);
    std::printf("%-22s %7d %9.0f %9.0f %9lld %11lld %11lld\n", what, reads->front().listed,
                *std::min_element(times.begin(), times.end()), median(times),
                most(*reads, &Read::longest_gap), most(*reads, &Read::peak_kib),
                most(*reads, &Read::added_kib));
  }
  std::printf("ours / today (medians): %.2f\n", median(ms(ours_reads)) / median(ms(todays_reads)));
  if (ours_reads.front().listed != todays_reads.front().listed)
    std::printf("lines differ: %d ours, %d today\n", ours_reads.front().listed,
                todays_reads.front().listed);

  bench.databases.store_db.replace(nullptr);
  bench.databases.lookup_db.replace(nullptr);
  db_execute(g_db, "drop database bench_export_read");
  std::filesystem::remove_all(run);
  return 0;
}
