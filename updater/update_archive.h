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
#include <utility>
#include <vector>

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

// Everything that can be known before the till is ended, writing nothing:
// the checks of check_update_archive, every entry's bytes read to their end
// (their checksums), and whether they go into `target` as they are: no
// file where a folder must go or the other way round, write rights where
// new names are made, room on the disk for every new file beside the old.
UnpackResult check_update_fits(const std::filesystem::path& archive,
                               const std::filesystem::path& target);

// Reads every entry's name and kind first and refuses the archive, writing
// nothing, when one is unsafe (see safe_entry_name), a link or a special
// file. Then writes each file beside its place, with its run bits (from the
// archive; else those of the file it replaces; else rw-r--r--), and moves
// them all into place (move_into_place). On a failure nothing of the
// update is left: the files written are removed, the folders made are
// removed again, and the old files are where they were. `target` must exist.
UnpackResult unpack_update(const std::filesystem::path& archive,
                           const std::filesystem::path& target);

// Renames each new file (first) onto its place (second), keeping the file
// that stood there aside until all are in place. When one cannot be moved,
// every file moved so far is taken back and the old ones put back; `failed`
// names the place. `moved`: how many went into place.
bool move_into_place(const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& files,
                     int& moved, std::string& failed);

}  // namespace kasvel
