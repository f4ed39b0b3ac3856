#pragma once
// Ending the main program before its files are replaced. Only the program
// of the updater's own run directory is ended: another shop's till, or any
// program that merely shares the name, runs on.

#include "processes.h"

#include <filesystem>
#include <vector>

namespace kasvel {

// The ids of the processes running the program file `program` in its
// folder (their current folder, which the till makes its run directory):
// the till of another run directory whose program file is a link to the
// same file is not one of them. A process whose file was replaced on disk
// since it started still counts.
std::vector<int> processes_of_program(Processes& processes, const std::filesystem::path& program);

// Asks every process of `program` to end, gives them `grace_ms` to do so,
// then ends the rest outright. True when none is left (also when none ran).
bool end_program(Processes& processes, const std::filesystem::path& program, int grace_ms);

}  // namespace kasvel
