#pragma once
// Pinyin initials of goods names, for the pinyin code a cashier types.

#include <string>
#include <string_view>

namespace kasvel {

// The initials of a UTF-8 name, letters in lower case.
std::string pinyin_initials(std::string_view name);

}  // namespace kasvel
