#pragma once
// The two operations on viru.ini [shop]. Nothing is cached: a value written by
// one window is seen by the next read anywhere in the program.

#include <string>
#include <string_view>

namespace kasvel {

std::string read_setting(std::string_view key);
void write_setting(std::string_view key, std::string_view value);

// A flag counts as on only when its text is exactly "真".
bool setting_is_on(std::string_view key);

// Settings of our own layers (device paths, server addresses, markers) have a
// default that applies while the key is missing or empty.
std::string read_setting_or(std::string_view key, std::string_view fallback);

}  // namespace kasvel
