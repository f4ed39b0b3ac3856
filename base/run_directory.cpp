#include "run_directory.h"

#include "gbk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <random>

namespace kasvel {

std::optional<std::string> read_file_bytes(const std::filesystem::path& file) {
  // Read straight into a string of the file's size: the program reads files
  // of megabytes while it starts (its updater), where a stream copied them
  // several times over.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::string bytes;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t used = 0;
  for (;;) {
    // A file that grows meanwhile (or tells no size) is read to its end.
    if (used == bytes.size()) bytes.resize(std::max<std::size_t>(bytes.size() * 2, 4096));
    const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      // A folder reads as nothing, as a stream reads it.
      if (errno == EISDIR) return std::string();
      return std::nullopt;
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  ::close(fd);
  bytes.resize(used);
  return bytes;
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
