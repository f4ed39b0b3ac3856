// Measures the start of the program until its login window's first picture
// is on the screen, beside a bare Qt window of the same size started the same
// way, in alternating rounds; and the memory each holds at that moment. The
// program runs from a run directory of its own that names the bench's
// database server. Needs an X screen and the server: bench/run.sh.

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

template <typename T>
T median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? T{} : v[v.size() / 2];
}

}  // namespace

int main() {
  const char* host = std::getenv("KASVEL_TEST_DB_HOST");
  if (!host) {
    std::fprintf(stderr, "bench: needs KASVEL_TEST_DB_HOST (see bench/run.sh)\n");
    return 1;
  }
  // The program takes its run directory from where its file is, and finds
  // its libraries beside that folder, as in the build.
  const fs::path top = fs::temp_directory_path() / "kasvel_startup_bench";
  const fs::path dir = top / "bin";
  const fs::path build = fs::path(KASVEL_BIN_DIR).parent_path();
  fs::remove_all(top);
  fs::create_directories(dir);
  for (const auto& entry : fs::directory_iterator(build))
    if (entry.is_directory() && entry.path().filename() != "bin")
      fs::create_directory_symlink(entry.path(), top / entry.path().filename());
  fs::copy_file(fs::path(KASVEL_BIN_DIR) / "kasvel", dir / "kasvel");
  std::ofstream(dir / "ipconfig.txt") << host;
  std::ofstream(dir / "seething.txt") << "";
  fs::permissions(dir / "seething.txt", fs::perms::owner_read | fs::perms::owner_write);
  const fs::path bare = fs::path(KASVEL_BENCH_DIR) / "bare_window";

  // One start of each first, unmeasured: the files are then in the cache.
  start_once(dir / "kasvel", dir);
  start_once(bare, dir);
  std::vector<double> ours_ms, bare_ms;
  std::vector<long> ours_kb, bare_kb;
  for (int round = 0; round < 30; ++round) {
    const Start ours = start_once(dir / "kasvel", dir);
    const Start floor = start_once(bare, dir);
    if (ours.ms < 0 || floor.ms < 0) {
      std::fprintf(stderr, "bench: a program did not show its window\n");
      return 1;
    }
    ours_ms.push_back(ours.ms);
    bare_ms.push_back(floor.ms);
    ours_kb.push_back(ours.rss_kb);
    bare_kb.push_back(floor.rss_kb);
  }
  const double o = median(ours_ms), b = median(bare_ms);
  std::printf("start until the first picture: login window %.1f ms (min %.1f), bare window %.1f ms "
              "(min %.1f), ratio %.2f\n",
              o, *std::min_element(ours_ms.begin(), ours_ms.end()), b,
              *std::min_element(bare_ms.begin(), bare_ms.end()), b > 0 ? o / b : 0);
  std::printf("memory then: login window %ld kB, bare window %ld kB\n", median(ours_kb),
              median(bare_kb));
  fs::remove_all(top);
  return 0;
}
