#include "updater_program.h"

#include "run_directory.h"
#include "updater_payload.h"

#include <sys/stat.h>

namespace kasvel {

bool write_updater_program(const std::filesystem::path& file) {
  const std::string_view bytes = updater_program_bytes();
  if (bytes.empty()) return false;
  // Rewriting an equal file would only disturb an updater that runs now.
  // The size is looked at first: the file is read only when it may be equal.
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  const bool same = !error && size == bytes.size() && read_file_bytes(file) == bytes;
  if (!same) {
    if (!write_file_atomically(file, bytes, 0755)) return false;
  }
  // An existing file keeps its bits through the write: the run bit is set
  // here, whatever they were.
  return ::chmod(file.c_str(), 0755) == 0;
}

}  // namespace kasvel
