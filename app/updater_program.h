#pragma once
// Writing the updater renewo into the run directory: the till carries its
// bytes and puts them there at every start, with the run bit, so that an
// update offer can always start an updater that matches this till.

#include <filesystem>

namespace kasvel {

// Writes the carried updater to `file` (atomically, rwxr-xr-x); a file
// that already holds exactly these bytes keeps them and gets the run bit.
// False when the file could not be written.
bool write_updater_program(const std::filesystem::path& file);

}  // namespace kasvel
