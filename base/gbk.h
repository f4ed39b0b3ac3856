#pragma once
// Conversion between the program's UTF-8 texts and the GBK (code page 936)
// bytes that the database and the settings files speak.

#include <optional>
#include <string>
#include <string_view>

namespace kasvel {

// UTF-8 -> GBK. Returns nothing when the text holds a character GBK cannot
// represent (an emoji, say; the euro sign, which only code page 936 has and
// the database refuses) or is not valid UTF-8: storing "?" instead would
// silently change what the user typed.
std::optional<std::string> utf8_to_gbk(std::string_view utf8);

// GBK -> UTF-8. Bytes that are not valid GBK become U+FFFD; this never fails.
std::string gbk_to_utf8(std::string_view gbk);
// The same into `out`, reusing its room: reading a hundred thousand rows
// into the same texts allocates nothing per field.
void gbk_to_utf8(std::string_view gbk, std::string& out);

}  // namespace kasvel
