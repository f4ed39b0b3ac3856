#pragma once
// One running copy of the program per user: a lock on a file of one fixed
// name. The lock dies with the process, so a killed instance leaves nothing
// stale, and it is not inherited by programs we start.

#include <string>

namespace kasvel {

// The lock file every copy of the program takes: one name per user, in the
// temporary folder.
std::string program_instance_lock_path();

// The lock on one file, held from acquire() until the object goes (the
// login window holds the program's for the life of the program).
class SingleInstanceLock {
 public:
  explicit SingleInstanceLock(std::string path) : m_path(std::move(path)) {}
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  // Takes the lock; false when another holder has it. True when no lock is
  // possible at all (the file cannot be made): that must not keep the shop
  // from working.
  bool acquire();

 private:
  std::string m_path;
  int m_fd = -1;
};

}  // namespace kasvel
