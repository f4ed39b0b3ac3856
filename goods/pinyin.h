#pragma once
// Pinyin initials of goods names: the pinyin code by which a cashier finds
// goods at the till. The name box of the new-product window shows
// to_upper_case(pinyin_initials(name)) after every change of the name.

#include <string>
#include <string_view>

namespace kasvel {

// The initials of a UTF-8 name, worked out over its GBK form: each GB 2312
// Chinese character gives the lower-case first letter of its pinyin, ASCII
// characters pass unchanged, full-width ASCII forms, the ideographic space,
// the full-width tilde and the two stars ☆★ fold to ASCII first; every other
// character (GBK symbols and extension characters, characters without a
// reading, characters GBK cannot hold, malformed UTF-8) adds nothing. The
// result is plain ASCII.
std::string pinyin_initials(std::string_view name);

// True when the two GBK bytes lie in the GB 2312 Chinese-character area:
// first byte 0xB0 to 0xF7, second byte 0xA1 to 0xFE.
bool is_gb2312_hanzi(unsigned char first, unsigned char second);

}  // namespace kasvel
