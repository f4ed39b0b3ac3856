#include "processes.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>
#include <QStringList>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace kasvel {
namespace {

std::string folded(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The program file name of a process: the name of its executable, else the
// kernel's short command name.
std::string program_name(const std::filesystem::path& proc_dir) {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink(proc_dir / "exe", ec);
  if (!ec) {
    std::string name = exe.filename().string();
    // A replaced binary reads as "name (deleted)".
    if (auto pos = name.find(" (deleted)"); pos != std::string::npos) name.resize(pos);
    return name;
  }
  std::ifstream comm(proc_dir / "comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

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
    auto exe = std::filesystem::read_symlink(entry.path() / "exe", link_error);
    if (!link_error) info.executable = exe.string();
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

bool SystemProcesses::is_process_running(const std::string& name, bool case_sensitive) {
  std::error_code ec;
  std::string wanted = case_sensitive ? name : folded(name);
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    if (!is_pid(entry.path().filename().string())) continue;
    std::string found = program_name(entry.path()).substr(0, 256);
    if ((case_sensitive ? found : folded(found)) == wanted) return true;
  }
  return false;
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

void SystemProcesses::exit_now() { ::_exit(0); }

}  // namespace kasvel
