#pragma once
// Profile (INI) files such as viru.ini, date.ini and the waybill layouts.
//
// They keep the behaviour shops' files were written for: section and key
// names match without regard to case, values lose surrounding blanks and one
// pair of enclosing quotes, a missing file, section or key reads as the empty
// text, and a write changes only the one line it concerns. On disk the files
// are GBK; the program sees UTF-8.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kasvel {

// Values longer than this many GBK bytes are cut when read.
inline constexpr std::size_t kMaxProfileValueBytes = 10239;

std::string read_profile(const std::filesystem::path& file,
                         std::string_view section, std::string_view key);

// Replaces the key's line in the section, or appends it; creates the section
// and the file when missing. An empty value leaves "key=" in the file. The
// file is replaced atomically. Returns false when the file could not be
// written or the text cannot be held in GBK; the old file then stays.
bool write_profile(const std::filesystem::path& file, std::string_view section,
                   std::string_view key, std::string_view value);

// The names of the file's sections in the order they stand, every header
// line once (a name repeated in the file is listed again); none for a
// missing file.
std::vector<std::string> profile_sections(const std::filesystem::path& file);

// Removes the section (matched as read_profile matches it) with its header
// and every line up to the next section, each time it stands in the file.
// True when the file is as asked afterwards (a missing file or section
// needs no change); false when it could not be written.
bool remove_profile_section(const std::filesystem::path& file, std::string_view section);

}  // namespace kasvel
