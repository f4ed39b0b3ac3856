#include "own_program.h"

#include <chrono>
#include <string_view>
#include <thread>

namespace kasvel {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDeleted = " (deleted)";
constexpr auto kLook = std::chrono::milliseconds(20);
// How long a process ended outright may take to disappear.
constexpr int kKillWaitMs = 5000;

fs::path comparable(const fs::path& path) {
  std::error_code ec;
  fs::path out = fs::weakly_canonical(path, ec);
  return ec ? path.lexically_normal() : out;
}

// Waits until no process of the program is left or the time is up.
bool wait_until_gone(Processes& processes, const fs::path& program, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (true) {
    if (processes_of_program(processes, program).empty()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kLook);
  }
}

}  // namespace

std::vector<int> processes_of_program(Processes& processes, const fs::path& program) {
  const fs::path wanted = comparable(program);
  // The till works in its run directory: that tells it from the till of
  // another run directory whose program file is a link to the same file.
  const fs::path run_dir = comparable(program.parent_path());
  std::vector<int> out;
  for (const ProcessInfo& p : processes.running_processes()) {
    std::string_view exe = p.executable;
    if (exe.empty() || p.working_directory.empty()) continue;
    if (exe.size() > kDeleted.size() && exe.substr(exe.size() - kDeleted.size()) == kDeleted)
      exe.remove_suffix(kDeleted.size());
    if (comparable(fs::path(exe)) == wanted && comparable(p.working_directory) == run_dir)
      out.push_back(p.pid);
  }
  return out;
}

bool end_program(Processes& processes, const fs::path& program, int grace_ms) {
  const std::vector<int> running = processes_of_program(processes, program);
  if (running.empty()) return true;
  // First a request: the till closes its connections and files itself.
  for (int pid : running) processes.end_process(pid, false);
  if (wait_until_gone(processes, program, grace_ms)) return true;
  for (int pid : processes_of_program(processes, program)) processes.end_process(pid, true);
  return wait_until_gone(processes, program, kKillWaitMs);
}

}  // namespace kasvel
