#include "updater_program.h"

#include "run_directory.h"
#include "updater_payload.h"

#include <sys/stat.h>

namespace kasvel {

bool write_updater_program(const std::filesystem::path& file) {
  const std::string_view bytes = updater_program_bytes();
  if (bytes.empty()) return false;
  // Rewriting an equal file would only disturb an updater that runs now.
  const std::optional<std::string> present = read_file_bytes(file);
  if (!present || *present != bytes) {
    if (!write_file_atomically(file, bytes, 0755)) return false;
  }
  // An existing file keeps its bits through the write: the run bit is set
  // here, whatever they were.
  return ::chmod(file.c_str(), 0755) == 0;
}

}  // namespace kasvel
