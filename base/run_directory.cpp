#include "run_directory.h"

#include "gbk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <random>
#include <sstream>

namespace kasvel {

std::optional<std::string> read_file_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return bytes.str();
}

std::string read_whole_text(const std::filesystem::path& file) {
  auto bytes = read_file_bytes(file);
  if (!bytes) return {};
  std::string_view view(*bytes);
  if (auto zero = view.find('\0'); zero != std::string_view::npos)
    view = view.substr(0, zero);
  return gbk_to_utf8(view);
}

bool write_file_atomically(const std::filesystem::path& file,
                           std::string_view bytes, unsigned mode) {
  static std::atomic<unsigned> counter{0};
  struct stat existing {};
  if (::stat(file.c_str(), &existing) == 0) mode = existing.st_mode & 07777;

  std::filesystem::path temp = file;
  temp += ".tmp" + std::to_string(::getpid()) + "_" +
          std::to_string(counter.fetch_add(1));
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return false;
  // The creation mode is filtered by the umask; a secret file must end up
  // with exactly the bits asked for.
  ::fchmod(fd, mode);
  const char* data = bytes.data();
  size_t left = bytes.size();
  bool ok = true;
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp.c_str(), file.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace kasvel
