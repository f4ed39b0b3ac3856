#pragma once
// The run directory's own database server: the launcher mysql/bin/mysqld
// and the MariaDB server it starts on mysql/data. Another MariaDB on the
// machine (Debian's own, a test server) has the same program name, so a
// name proves nothing. The start (startup.h) and the login window's server
// switch use it; it has no window of its own.

#include "processes.h"

#include <filesystem>
#include <string>

namespace kasvel {

struct Services;

// The run directory's server folders and launcher, absolute and free of links
// and dots; all empty when there is no run directory to compare with. Made
// once for a look through all processes.
struct OwnServerPaths {
  std::filesystem::path bin;       // mysql/bin
  std::filesystem::path data;      // mysql/data
  std::filesystem::path launcher;  // mysql/bin/mysqld
};
OwnServerPaths own_server_paths(const std::filesystem::path& run_dir);

// True when `process` is the run directory's own server: its program file
// lies in mysql/bin, or its command line names mysql/data as the data folder
// (the launcher hands its process over to the server it starts), or it is
// the launcher itself.
bool is_own_server_process(const ProcessInfo& process, const OwnServerPaths& own);

enum class LocalServerState {
  Running,    // our server process runs, or our database answers at its address
  Absent,     // nothing answers at the address and port: ours is to be started
  PortTaken,  // another server holds the address and port ours needs
};
// Looks at the processes, then at the address of ipconfig.txt and port
// 3306; a server answering there counts as ours when our account opens our
// store database on it.
LocalServerState local_server_state(Processes& processes, const std::filesystem::path& run_dir);
// The plain words for PortTaken, naming the address and port.
std::string local_port_taken_text(const std::filesystem::path& run_dir);
// Starts the run directory's own server through its launcher and waits (at
// most 30 s) until it answers.
void start_local_server(Services& services);

}  // namespace kasvel
