/*
 * Builds a per-user lock file path in the temporary folder and takes an exclusive, non-blocking
 * flock on it, keeping the descriptor open until the lock object is destroyed.
 */
#include "single_instance.h"

#include <QDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kasvel {
namespace {

// The same name in every copy of the program.
constexpr const char* kLockName =
    "kasvel0single0instance0a7c3f19e2b84d6f0b5a1c9e7d3f2b8a4c6e0d1f5b9a3c7e2";

}  // namespace

std::string program_instance_lock_path() {
  return QDir::temp().filePath(QString("%1-%2.lock").arg(kLockName).arg(::getuid())).toStdString();
}

SingleInstanceLock::~SingleInstanceLock() {
  if (m_fd >= 0) ::close(m_fd);
}

bool SingleInstanceLock::acquire() {
  if (m_fd >= 0) return true;
  const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;
  // LOCK_NB makes a held lock fail at once instead of waiting.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  m_fd = fd;
  return true;
}

}  // namespace kasvel
