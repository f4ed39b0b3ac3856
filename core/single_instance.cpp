#include "single_instance.h"

#include <QDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <mutex>

namespace kasvel {
namespace {

// The same name in every copy of the program.
constexpr const char* kLockName =
    "kasvel0single0instance0a7c3f19e2b84d6f0b5a1c9e7d3f2b8a4c6e0d1f5b9a3c7e2";

std::mutex g_mutex;
std::string g_path;
int g_fd = -1;

}  // namespace

std::string single_instance_lock_path() {
  std::lock_guard lock(g_mutex);
  if (!g_path.empty()) return g_path;
  return QDir::temp().filePath(QString("%1-%2.lock").arg(kLockName).arg(::getuid())).toStdString();
}

void set_single_instance_lock_path(const std::string& path) {
  std::lock_guard lock(g_mutex);
  g_path = path;
}

bool acquire_single_instance() {
  std::string path = single_instance_lock_path();
  std::lock_guard lock(g_mutex);
  if (g_fd >= 0) return true;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // no lock possible: do not keep the shop from working
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  g_fd = fd;
  return true;
}

void release_single_instance() {
  std::lock_guard lock(g_mutex);
  if (g_fd >= 0) ::close(g_fd);
  g_fd = -1;
}

}  // namespace kasvel
