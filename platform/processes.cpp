/*
 * Reads the system's processes from /proc, and starts, opens and signals programs through Qt and
 * POSIX calls. running_processes builds one ProcessInfo for each numeric /proc entry from its exe
 * and cwd links and its cmdline file. The other methods each pass their arguments on to a single
 * Qt or POSIX call.
 */
#include "processes.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>
#include <QStringList>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace kasvel {
namespace {

// Only all-digit names are process folders, and /proc also holds entries such as self, which are
// skipped; an empty name is no pid.
bool is_pid(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), ::isdigit);
}

}  // namespace

std::vector<ProcessInfo> SystemProcesses::running_processes() {
  std::vector<ProcessInfo> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string pid = entry.path().filename().string();
    if (!is_pid(pid)) continue;
    ProcessInfo info;
    info.pid = std::stoi(pid);
    std::error_code link_error;
    // One error code serves both links, because read_symlink sets or clears it on each call, so
    // each test sees only the result for its own link.
    auto exe = std::filesystem::read_symlink(entry.path() / "exe", link_error);
    if (!link_error) info.executable = exe.string();
    auto cwd = std::filesystem::read_symlink(entry.path() / "cwd", link_error);
    if (!link_error) info.working_directory = cwd.string();
    // The command line: arguments ended by zero bytes.
    std::ifstream cmdline(entry.path() / "cmdline", std::ios::binary);
    std::string argument;
    while (std::getline(cmdline, argument, '\0')) info.arguments.push_back(argument);
    // A process that ended while being read is passed over.
    if (info.executable.empty() && info.arguments.empty()) continue;
    out.push_back(std::move(info));
  }
  return out;
}

bool SystemProcesses::start_detached(const std::string& program,
                                     const std::vector<std::string>& arguments) {
  QStringList args;
  for (const auto& a : arguments) args << QString::fromStdString(a);
  return QProcess::startDetached(QString::fromStdString(program), args);
}

bool SystemProcesses::open_document(const std::string& path) {
  const QString text = QString::fromStdString(path);
  const QUrl url = text.contains("://") ? QUrl(text) : QUrl::fromLocalFile(text);
  return QDesktopServices::openUrl(url);
}

bool SystemProcesses::end_process(int pid, bool force) {
  // Never a process group or every process we may signal (0, -1, ...).
  if (pid <= 0) return false;
  return ::kill(pid, force ? SIGKILL : SIGTERM) == 0;
}

void SystemProcesses::exit_now() { ::_exit(0); }

}  // namespace kasvel
