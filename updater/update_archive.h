#pragma once
// Unpacking a release archive over the run directory. Nothing in the
// archive may reach outside the folder it is unpacked into, whatever its
// entry names say, and a failure half-way must not leave half-written
// program files behind: every file is written beside its place first and
// put in place only when all of them were written.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kasvel {

struct ArchiveEntryName {
  std::string path;     // relative, '/'-separated, UTF-8
  bool folder = false;  // the name ended with a separator
};

// The place of an entry below the target folder, from the name as stored:
// UTF-8 when the archive says so (`utf8`), else GBK, as archives made on
// shop computers are. '\' counts as a separator. Nothing for a name that is
// empty, absolute or starts with a drive, holds an empty, "." or ".." part,
// a control character, or bytes that are not text in its encoding.
std::optional<ArchiveEntryName> safe_entry_name(std::string_view stored, bool utf8);

struct UnpackResult {
  bool ok = false;
  std::string error;  // what went wrong, for the user (UTF-8)
  int files = 0;      // files put in place
};

// Reads every entry's name and kind, writing nothing: the same checks as
// unpack_update makes before it writes, for a caller that must know the
// archive is sound before it does anything else.
UnpackResult check_update_archive(const std::filesystem::path& archive);

// Reads every entry's name and kind first and refuses the archive, writing
// nothing, when one is unsafe (see safe_entry_name), a link or a special
// file. Then writes each file beside its place, with its run bits (from the
// archive; else those of the file it replaces; else rw-r--r--), and renames
// them all into place. `target` must exist.
UnpackResult unpack_update(const std::filesystem::path& archive,
                           const std::filesystem::path& target);

}  // namespace kasvel
