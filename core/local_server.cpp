#include "local_server.h"

#include "database.h"
#include "qt_text.h"
#include "run_directory.h"
#include "services.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>

#include <system_error>
#include <vector>

namespace kasvel {

namespace {

constexpr quint16 kLocalPort = 3306;

std::string local_host(const std::filesystem::path& run_dir) {
  return read_whole_text(run_dir / "ipconfig.txt");
}

bool local_port_answers(const std::filesystem::path& run_dir, int timeout_ms) {
  QTcpSocket socket;
  socket.connectToHost(qs(local_host(run_dir)), kLocalPort);
  return socket.waitForConnected(timeout_ms);
}

// Waits until something accepts connections on the local server's port.
bool wait_for_local_server(const std::filesystem::path& run_dir, int timeout_ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < timeout_ms) {
    if (local_port_answers(run_dir, 300)) return true;
    QThread::msleep(200);
  }
  return false;
}

// A path made absolute and free of links and dots, for comparing; an
// empty path for a relative one, which names nothing we could compare.
std::filesystem::path comparable(const std::filesystem::path& path) {
  if (!path.is_absolute()) return {};
  std::error_code ec;
  std::filesystem::path out = std::filesystem::weakly_canonical(path, ec);
  return ec ? path.lexically_normal() : out;
}

bool own_server_process_running(Processes& processes, const std::filesystem::path& run_dir) {
  const OwnServerPaths own = own_server_paths(run_dir);
  for (const ProcessInfo& p : processes.running_processes())
    if (is_own_server_process(p, own)) return true;
  return false;
}


}  // namespace

OwnServerPaths own_server_paths(const std::filesystem::path& run_dir) {
  return {comparable(run_dir / "mysql/bin"), comparable(run_dir / "mysql/data"),
          comparable(run_dir / "mysql/bin/mysqld")};
}

bool is_own_server_process(const ProcessInfo& process, const OwnServerPaths& own) {
  if (own.data.empty()) return false;  // no run directory to compare with
  if (!process.executable.empty() &&
      comparable(std::filesystem::path(process.executable).parent_path()) == own.bin)
    return true;
  const std::vector<std::string>& args = process.arguments;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--datadir=", 0) == 0 && comparable(arg.substr(10)) == own.data) return true;
    if (arg == "--datadir" && i + 1 < args.size() && comparable(args[i + 1]) == own.data)
      return true;
    // The launcher, run by the shell, before it hands over to the server.
    if (i <= 1 && comparable(arg) == own.launcher) return true;
  }
  return false;
}

LocalServerState local_server_state(Processes& processes, const std::filesystem::path& run_dir) {
  if (own_server_process_running(processes, run_dir)) return LocalServerState::Running;
  if (!local_port_answers(run_dir, 1000)) return LocalServerState::Absent;
  // Something answers where ours would: ours all the same (run by another
  // user, say) when our account opens our database there.
  if (connect_database(run_dir, false, DbTarget::Store)) return LocalServerState::Running;
  return LocalServerState::PortTaken;
}

std::string local_port_taken_text(const std::filesystem::path& run_dir) {
  return "本机地址 " + local_host(run_dir) + " 的端口 " + std::to_string(kLocalPort) +
         " 已被其他数据库服务占用，本程序的数据库无法在此启动！";
}

void start_local_server(Services& services) {
  services.processes.start_detached(services.session.file("mysql/bin/mysqld").string(), {});
  wait_for_local_server(services.session.run_dir, 30000);
}

}  // namespace kasvel
