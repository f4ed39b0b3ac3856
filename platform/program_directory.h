#pragma once
// The side programs (the updater, the reminder viewer) work on the folder
// they lie in: the till's run directory, with its files.

#include <filesystem>

namespace kasvel {

// The folder of the program file as it was started (`argv0`, the first word
// of its command line): the run directory. A program file that is a link
// into another folder still serves the folder of the link, so that two run
// directories may share one program file. A bare name (found on the PATH)
// gives the program file's own folder.
std::filesystem::path program_directory(const char* argv0);

// Makes the folder of the running program the current directory and
// returns it: the run directory. Needs the application object.
std::filesystem::path enter_program_directory();

}  // namespace kasvel
