/*
 * Every call opens viru.ini in the run directory afresh and reads or writes its [shop] section.
 * read_setting_or treats an empty value like a missing key, and setting_is_on compares the whole
 * text.
 */
#include "settings.h"

#include "ini_file.h"
#include "run_directory.h"

namespace kasvel {

namespace {
constexpr std::string_view kSection = "shop";
}

std::string read_setting(std::string_view key) {
  return read_profile(run_file("viru.ini"), kSection, key);
}

void write_setting(std::string_view key, std::string_view value) {
  write_profile(run_file("viru.ini"), kSection, key, value);
}

bool setting_is_on(std::string_view key) { return read_setting(key) == "真"; }

std::string read_setting_or(std::string_view key, std::string_view fallback) {
  std::string value = read_setting(key);
  return value.empty() ? std::string(fallback) : value;
}

}  // namespace kasvel
