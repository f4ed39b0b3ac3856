#pragma once
// One running copy of the program per user: a lock on a file of one fixed
// name. The lock dies with the process, so a killed instance leaves nothing
// stale, and it is not inherited by programs we start.

#include <string>

namespace kasvel {

// Takes the lock for the life of the process; false when another instance
// holds it.
bool acquire_single_instance();

// The lock file (in the temporary folder unless a test chose another).
std::string single_instance_lock_path();
void set_single_instance_lock_path(const std::string& path);
// Gives the lock up (tests that build several login windows in one process).
void release_single_instance();

}  // namespace kasvel
