#pragma once
// The side programs (the updater, the reminder viewer) work on the folder
// they lie in: the till's run directory, with its files.

#include <filesystem>

namespace kasvel {

// Makes the folder of the running program the current directory and
// returns it: the run directory. Needs the application object.
std::filesystem::path enter_program_directory();

}  // namespace kasvel
