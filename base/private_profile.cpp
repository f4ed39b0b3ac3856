#include "private_profile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace kasvel {

PrivateFile private_file_state(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0)
    return errno == ENOENT ? PrivateFile::Missing : PrivateFile::Exposed;
  // Ours alone: a file of another user's (even one only they may read) is
  // theirs to change.
  if (!S_ISREG(info.st_mode) || (info.st_mode & 077) != 0 || info.st_uid != ::geteuid())
    return PrivateFile::Exposed;
  if (::access(file.c_str(), R_OK) != 0) return PrivateFile::Exposed;
  return PrivateFile::Private;
}

std::optional<unsigned> port_number(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535)
    return std::nullopt;
  return value;
}

}  // namespace kasvel
