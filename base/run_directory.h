#pragma once
// Reading and writing the files of the run directory (the folder of the
// running program, where viru.ini, ipconfig.txt, seething.txt, ... live). The
// folder itself is the session's (Session::run_dir): there is no other.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kasvel {

// The whole text of a file: its bytes taken as GBK up to the first zero byte,
// converted to UTF-8, nothing trimmed. A missing or unreadable file reads as
// the empty text.
std::string read_whole_text(const std::filesystem::path& file);

// The raw bytes of a file, or nothing when it cannot be read.
std::optional<std::string> read_file_bytes(const std::filesystem::path& file);

// Writes bytes to a file by writing a temporary file beside it and renaming
// it over the target, so a concurrent reader sees the old or the new file,
// never half of one. `mode` applies to a new file; an existing file keeps its
// permission bits. Returns false when nothing was replaced.
bool write_file_atomically(const std::filesystem::path& file,
                           std::string_view bytes, unsigned mode = 0644);

}  // namespace kasvel
