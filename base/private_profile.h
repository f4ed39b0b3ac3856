#pragma once
// Profile files that hold a database password (the ERP library's
// Ledgroxdll.ini, the reminder viewer's tixo.ini). Such a file is used only
// while its owner alone may read and write it: whoever can read it has the
// password, and whoever can change it sends the program to another server.

#include <filesystem>
#include <optional>
#include <string_view>

namespace kasvel {

enum class PrivateFile {
  Missing,  // no such file: the built-in values apply
  Private,  // a regular file of this process's user that only they may read
            // or write, and we can read
  Exposed,  // anything else: not to be used
};

PrivateFile private_file_state(const std::filesystem::path& file);

// A port number written whole, 1 to 65535; nothing for any other text.
std::optional<unsigned> port_number(std::string_view text);

}  // namespace kasvel
