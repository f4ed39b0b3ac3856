// Measures the start of the program until its login window's first picture
// is on the screen, beside a bare Qt window of the same size started the same
// way, in alternating rounds; and the memory each holds at that moment. Two
// more builds of the bare window show what loading the program's libraries
// and drawing Chinese text cost on their own. The
// program runs from a run directory of its own that names the bench's
// database server. Then the memory the program holds once a 200-line sale is
// committed and its receipt printed (its windows driven in a process of
// their own), beside the bare window's. Needs an X screen that does not
// start over when its last client leaves (Xvfb -noreset) and the server:
// bench/run.sh starts both.

#include "bench_common.h"
#include "bench_services.h"
#include "cashier_window.h"
#include "database.h"
#include "payment_window.h"
#include "shop_settings.h"
#include "sql_quote.h"

#include <QApplication>
#include <QPushButton>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Start {
  double ms = 0;
  long rss_kb = 0;
};

long resident_kb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
    status.ignore(1 << 16, '\n');
  }
  return 0;
}

// Starts `program` in `dir` and waits until it reports its first picture;
// a negative time when it did not within 30 s.
Start start_once(const fs::path& program, const fs::path& dir) {
  int fds[2];
  if (pipe(fds) != 0) return {-1, 0};
  const auto begin = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    setenv("KASVEL_PAINTED_FD", std::to_string(fds[1]).c_str(), 1);
    setenv("TMPDIR", dir.c_str(), 1);
    setenv("KASVEL_MESSAGE_BOX", "stderr", 1);
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  Start start;
  pollfd wait{fds[0], POLLIN, 0};
  char byte = 0;
  if (poll(&wait, 1, 30000) == 1 && read(fds[0], &byte, 1) == 1) {
    start.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                   .count();
    start.rss_kb = resident_kb(pid);
  } else {
    start.ms = -1;
  }
  close(fds[0]);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return start;
}

// The cashier window of a program sells 200 lines to a member, the sale is
// committed through its payment window and the receipt printed; then the
// memory the process holds, in kB (0 when the sale did not go through).
constexpr int kSaleLines = 200;

long memory_after_sale(const char* host, const char* schema) {
  using namespace kasvel;
  using namespace kasvel::bench;
  int argc = 1;
  char name[] = "startup_bench";
  char* argv[] = {name, nullptr};
  KasvelApplication app(argc, argv);
  DbHandle db = fresh_database(host, schema, "bench_startup_sale");
  if (!db) return 0;
  if (!add_goods_and_member(db, kSaleLines)) return 0;
  std::vector<std::string> ids;
  DbRows rows = db_query(db, "select spzjid2 from spzj order by spzjid2");
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    std::string id;
    db_read_field(rows, 0, id);
    ids.push_back(id);
  }
  if (ids.size() != kSaleLines) return 0;
  const fs::path run = fs::temp_directory_path() / "kasvel_startup_sale";
  fs::remove_all(run);
  fs::create_directories(run);
  const ShopSettings settings(run);
  settings.set_points_ratio("1");
  settings.set_ticket_printing("真");
  settings.set_ticket_printer("TicketPrinter");
  settings.set_customer_display("假");
  long kb = 0;
  {
    BenchServices bench;
    bench.session.run_dir = run;
    bench.databases.store_db.replace(db);
    CashierWindow window(bench.services);
    window.show();
    window.start_new_sale();
    std::vector<CartLine> lines;
    for (int i = 0; i < kSaleLines; ++i)
      lines.push_back({code_of(i), "商品" + std::to_string(i), "12.5", "1", "2", "", "",
                       ids[static_cast<std::size_t>(i)], "100000000", "9", "25", "饮料"});
    window.sale().set_lines(lines);
    window.recalculate_cart();
    window.hand_over_member("M1", "");
    {
      PaymentWindow payment(bench.services, window);
      payment.show();
      QCoreApplication::processEvents();
      payment.findChild<QPushButton*>("按钮16")->click();
      QCoreApplication::processEvents();
      const bool sold = window.sale().line_count() == 0 && !bench.printer.jobs.empty();
      if (sold) kb = resident_kb(getpid());
      else std::fprintf(stderr, "bench: the sale was not committed or its receipt not printed\n");
    }
    bench.databases.store_db.replace(nullptr);
  }
  db_execute(db, "drop database bench_startup_sale");
  fs::remove_all(run);
  return kb;
}

// memory_after_sale in a child process, so that nothing of this one counts.
long memory_after_sale_apart(const char* host, const char* schema) {
  int fds[2];
  if (pipe(fds) != 0) return 0;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const long kb = memory_after_sale(host, schema);
    if (write(fds[1], &kb, sizeof kb) != sizeof kb) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  long kb = 0;
  if (read(fds[0], &kb, sizeof kb) != sizeof kb) kb = 0;
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return kb;
}

template <typename T>
T median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? T{} : v[v.size() / 2];
}

}  // namespace

int main() {
  const char* host = std::getenv("KASVEL_TEST_DB_HOST");
  const char* schema = std::getenv("KASVEL_SCHEMA");
  if (!host || !schema) {
    std::fprintf(stderr, "bench: needs KASVEL_TEST_DB_HOST and KASVEL_SCHEMA (see bench/run.sh)\n");
    return 1;
  }
  // The program takes its run directory from where its file is, and finds
  // its libraries in lib/ there, as in a shop's run directory.
  const fs::path top = fs::temp_directory_path() / "kasvel_startup_bench";
  const fs::path dir = top / "bin";
  fs::remove_all(top);
  fs::create_directories(dir);
  fs::create_directory_symlink(fs::path(KASVEL_BIN_DIR) / "lib", dir / "lib");
  fs::copy_file(fs::path(KASVEL_BIN_DIR) / "kasvel", dir / "kasvel");
  std::ofstream(dir / "ipconfig.txt") << host;
  std::ofstream(dir / "seething.txt") << "";
  fs::permissions(dir / "seething.txt", fs::perms::owner_read | fs::perms::owner_write);
  // The program, its floor, and two parts of the way between them: the floor
  // with the program's libraries to load, and with one line of Chinese text
  // to draw (the fonts to find and load).
  const fs::path bench_dir(KASVEL_BENCH_DIR);
  struct Program {
    const char* what;
    fs::path file;
    std::vector<double> ms;
    std::vector<long> kb;
  };
  std::vector<Program> programs = {{"login window", dir / "kasvel", {}, {}},
                                   {"bare window", bench_dir / "bare_window", {}, {}},
                                   {"bare window linked with the program's libraries",
                                    bench_dir / "bare_window_linked", {}, {}},
                                   {"bare window with one line of Chinese text",
                                    bench_dir / "bare_window_text", {}, {}}};

  // One start of each first, unmeasured: the files are then in the cache.
  for (const Program& p : programs) start_once(p.file, dir);
  for (int round = 0; round < 30; ++round) {
    for (Program& p : programs) {
      const Start start = start_once(p.file, dir);
      if (start.ms < 0) {
        std::fprintf(stderr, "bench: %s did not show its window\n", p.file.c_str());
        return 1;
      }
      p.ms.push_back(start.ms);
      p.kb.push_back(start.rss_kb);
    }
  }
  const double bare_ms = median(programs[1].ms);
  const long bare_kb = median(programs[1].kb);
  std::printf("start until the first picture (median, min, ratio to the bare window):\n");
  for (const Program& p : programs) {
    const double m = median(p.ms);
    std::printf("  %-50s %6.1f ms (min %6.1f) %.2f\n", p.what, m,
                *std::min_element(p.ms.begin(), p.ms.end()), bare_ms > 0 ? m / bare_ms : 0);
  }
  std::printf("memory then: login window %ld kB, bare window %ld kB\n", median(programs[0].kb),
              bare_kb);
  fs::remove_all(top);
  std::fflush(stdout);  // the child must not print it again
  const long sale_kb = memory_after_sale_apart(host, schema);
  if (sale_kb == 0) return 1;
  std::printf("memory after a %d-line sale is committed and its receipt printed: program %ld kB, "
              "bare window %ld kB\n",
              kSaleLines, sale_kb, bare_kb);
  return 0;
}
