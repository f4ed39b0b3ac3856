// Measures the start of the program until its login window's first picture
// is on the screen, beside a bare Qt window of the same size started the same
// way, in alternating rounds; and the memory each holds at that moment. Two
// more builds of the bare window show what loading the program's libraries
// and drawing Chinese text cost on their own. The
// program runs from a run directory of its own that names the bench's
// database server. Then the memory the program holds once a 200-line sale
// is committed, the program itself driven through its windows on the X
// screen by xdotool as a cashier would, beside the bare window's. Ticket
// printing is off there: the machine has no printer the receipt could go
// to. Needs an X screen that does not start over when its last client
// leaves (Xvfb -noreset), xdotool and the server: bench/run.sh provides them.

#include "bench_common.h"
#include "database.h"
#include "password_hash.h"
#include "shop_settings.h"
#include "sql_quote.h"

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
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kasvel::DbHandle;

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

// The program itself, driven as a cashier drives it on the X screen
// (xdotool): it logs in, scans 200 barcodes into the barcode box, opens the
// payment window (F12) and commits. Then the memory the program's process
// holds, in kB; 0 when the sale did not go through.
constexpr int kSaleLines = 200;
constexpr const char* kSaleDatabase = "bench_startup_sale";
constexpr const char* kAccount = "bench";
constexpr const char* kPassword = "bench-till";
constexpr int kWaitMs = 60000;

// xdotool with `args` (a shell's words); what it printed.
std::string xdotool(const std::string& args) {
  std::string out;
  FILE* pipe = popen(("xdotool " + args + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  return out;
}

// Asks `ready` every 20 ms until it holds or `timeout_ms` have passed.
template <typename Ready>
bool wait_until(Ready ready, int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > end) return false;
    poll(nullptr, 0, 20);
  }
  return true;
}

// The first shown window whose title holds `title`; empty when none is.
std::string window_titled(const std::string& title) {
  const std::string ids = xdotool("search --onlyvisible --name '" + title + "'");
  return ids.substr(0, ids.find('\n'));
}

// The processor time the process has used, in clock ticks.
long cpu_ticks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  const auto close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  return utime + stime;
}

// Waits until the process has used no processor time for 300 ms: the
// events it was sent are handled and what they changed is drawn.
bool wait_until_idle(pid_t pid, int timeout_ms) {
  long last = -1;
  int still = 0;
  return wait_until(
      [&] {
        const long now = cpu_ticks(pid);
        still = now == last ? still + 1 : 0;
        last = now;
        return still >= 15;
      },
      timeout_ms);
}

long count_rows(const DbHandle& db, const std::string& sql) {
  kasvel::DbRows rows = kasvel::db_query(db, sql);
  std::string n;
  if (!rows || kasvel::db_row_count(rows) == 0 || !kasvel::db_read_field(rows, 0, n)) return -1;
  return std::atol(n.c_str());
}

// The sale's database: the goods (and the sale benches' member, unused
// here) and a staff account (stored
// as the set-up script stores the first one).
DbHandle sale_database(const char* host, const char* schema) {
  using namespace kasvel;
  DbHandle db = bench::fresh_database(host, schema, kSaleDatabase);
  if (!db || !bench::add_goods_and_member(db, kSaleLines)) return nullptr;
  if (!db_execute(db, "insert into hydl set xm1=" + sql_text(kAccount) +
                          ", mm1=" + sql_text(hash_password(kPassword)) +
                          ", glylx1=" + sql_text("管理员")))
    return nullptr;
  return db;
}

// Why a step failed, with what the program said on its standard error.
long sale_failed(const char* what, const fs::path& said) {
  std::ifstream in(said);
  std::fprintf(stderr, "bench: %s; the program said:\n%s\n", what,
               std::string((std::istreambuf_iterator<char>(in)), {}).c_str());
  return 0;
}

long memory_after_sale(const fs::path& program, const fs::path& dir, const DbHandle& db) {
  int fds[2];
  if (pipe(fds) != 0) return 0;
  const fs::path said = dir / "program_stderr.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    setenv("KASVEL_PAINTED_FD", std::to_string(fds[1]).c_str(), 1);
    setenv("TMPDIR", dir.c_str(), 1);
    setenv("KASVEL_MESSAGE_BOX", "stderr", 1);
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int out = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 2);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  struct Stop {
    pid_t pid;
    ~Stop() {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } stop{pid};
  pollfd painted{fds[0], POLLIN, 0};
  char byte = 0;
  const bool shown = poll(&painted, 1, kWaitMs) == 1 && read(fds[0], &byte, 1) == 1;
  close(fds[0]);
  if (!shown) return sale_failed("the login window was not shown", said);

  // The login window keeps the last account and waits in the password box;
  // its login buttons come on once its start-up is through, and Enter does
  // nothing before. The title takes "登陆页面" shortly before that.
  std::string login;
  if (!wait_until([&] { return !(login = window_titled("登陆页面")).empty(); }, kWaitMs))
    return sale_failed("the login window did not finish its start-up", said);
  xdotool("windowfocus " + login);
  xdotool("type --delay 5 '" + std::string(kPassword) + "'");
  std::string till;
  const bool logged_in = wait_until(
      [&] {
        xdotool("windowfocus " + login);
        xdotool("key Return");
        return wait_until([&] { return !(till = window_titled("主窗口")).empty(); }, 2000);
      },
      kWaitMs);
  if (!logged_in) return sale_failed("the login did not open the till", said);
  if (!wait_until_idle(pid, kWaitMs)) return sale_failed("the till did not settle", said);

  // F3 puts the focus in the barcode box; each code ends with Enter, as a
  // scanner sends it (keys one by one: xdotool's "type" sends no Enter Qt
  // takes). The member's card is not given: the till's card box sends the
  // keyboard back to the barcode box (F11 too), a card comes only from the
  // member window.
  xdotool("windowfocus " + till);
  xdotool("key F3");
  for (int i = 0; i < kSaleLines; ++i) {
    std::string keys;
    for (char digit : kasvel::bench::code_of(i)) keys += std::string(1, digit) + " ";
    xdotool("key --delay 1 " + keys + "Return");
  }
  xdotool("key F12");
  std::string payment;
  if (!wait_until([&] { return !(payment = window_titled("收款界面")).empty(); }, kWaitMs))
    return sale_failed("the payment window did not open", said);
  if (!wait_until_idle(pid, kWaitMs)) return sale_failed("the payment window did not settle", said);
  // The payment window has no key for the commit (its buttons take no
  // focus): the cashier clicks "确认收款", right of the keypad.
  xdotool("mousemove --window " + payment + " 779 419 click 1");

  // The sale is through once its rows are stored, the payment window is
  // gone and the program does nothing more (the till drawn with its new,
  // empty sale).
  if (!wait_until([&] { return count_rows(db, "select count(*) from xsdh") == kSaleLines; },
                  kWaitMs))
    return sale_failed("the sale's rows were not stored", said);
  if (!wait_until([&] { return window_titled("收款界面").empty(); }, kWaitMs) ||
      !wait_until_idle(pid, kWaitMs))
    return sale_failed("the till did not come back after the sale", said);
  return resident_kb(pid);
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

  // The sale: the same run directory, now naming the sale's database and the
  // account last used, with the receipt printer and the display off.
  const DbHandle db = sale_database(host, schema);
  if (!db) {
    std::fprintf(stderr, "bench: the sale's database could not be prepared\n");
    return 1;
  }
  const kasvel::ShopSettings settings(dir);
  settings.set_store_database(kSaleDatabase);
  settings.set_last_account(kAccount);
  settings.set_points_ratio("1");
  settings.set_ticket_printing("假");
  settings.set_customer_display("假");
  // Nothing answers there: the login's announcement fails at once.
  settings.set_announcement_page(std::string("http://") + host + ":1/");
  const long sale_kb = memory_after_sale(dir / "kasvel", dir, db);
  kasvel::db_execute(db, std::string("drop database ") + kSaleDatabase);
  fs::remove_all(top);
  if (sale_kb == 0) return 1;
  std::printf("memory after a %d-line sale is committed in the program, driven by xdotool "
              "(ticket printing off: no printer here): program %ld kB, bare window %ld kB\n",
              kSaleLines, sale_kb, bare_kb);
  return 0;
}
