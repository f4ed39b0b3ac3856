#include "update_archive.h"

#include "gbk.h"

#include <unzip.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

namespace kasvel {
namespace fs = std::filesystem;

namespace {

constexpr unsigned kUtf8NameFlag = 1u << 11;
// Info-ZIP's "Unicode Path" extra field: the UTF-8 name of an entry whose
// stored name is in the making computer's code page.
constexpr unsigned kUnicodePathField = 0x7075;
constexpr unsigned kMadeOnUnix = 3;
constexpr std::size_t kChunk = 64 * 1024;

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    int more = 0;
    unsigned min = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      more = 1;
      min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      more = 2;
      min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      more = 3;
      min = 0x10000;
    } else {
      return false;
    }
    if (i + more >= s.size()) return false;
    unsigned code = c & (0x3F >> more);
    for (int k = 1; k <= more; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      code = (code << 6) | (d & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += more + 1;
  }
  return true;
}

// GBK never decodes to U+FFFD: finding it means a byte was not GBK.
std::optional<std::string> strict_gbk_to_utf8(std::string_view gbk) {
  std::string out = gbk_to_utf8(gbk);
  if (out.find("\xEF\xBF\xBD") != std::string::npos) return std::nullopt;
  return out;
}

// The UTF-8 name of the Unicode Path extra field, when the field is there
// and was made for this very stored name (its CRC says so).
std::optional<std::string> unicode_path(std::string_view extra, std::string_view stored) {
  std::size_t at = 0;
  while (at + 4 <= extra.size()) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(extra[k]); };
    const unsigned id = byte(at) | (byte(at + 1) << 8);
    const std::size_t size = byte(at + 2) | (byte(at + 3) << 8);
    if (at + 4 + size > extra.size()) return std::nullopt;
    if (id == kUnicodePathField && size >= 5 && byte(at + 4) == 1) {
      const unsigned long crc = byte(at + 5) | (byte(at + 6) << 8) | (byte(at + 7) << 16) |
                                (static_cast<unsigned long>(byte(at + 8)) << 24);
      const unsigned long own =
          ::crc32(0L, reinterpret_cast<const Bytef*>(stored.data()), static_cast<uInt>(stored.size()));
      if (crc == own) return std::string(extra.substr(at + 9, size - 5));
    }
    at += 4 + size;
  }
  return std::nullopt;
}

struct Entry {
  ArchiveEntryName name;
  unsigned mode = 0;      // permission bits from the archive, 0 when it has none
  ZPOS64_T offset = 0;    // where the entry stands, to come back to it
};

// The parts a failure leaves behind: written files not yet in place.
class Staging {
 public:
  ~Staging() {
    for (const auto& [temp, final_path] : m_files) ::unlink(temp.c_str());
  }
  void add(fs::path temp, fs::path final_path) {
    m_files.emplace_back(std::move(temp), std::move(final_path));
  }
  // Renames every file into place; stops at the first that cannot be.
  bool commit(int& files, std::string& failed) {
    while (!m_files.empty()) {
      const auto& [temp, final_path] = m_files.front();
      if (::rename(temp.c_str(), final_path.c_str()) != 0) {
        failed = final_path.string();
        return false;
      }
      ++files;
      m_files.erase(m_files.begin());
    }
    return true;
  }

 private:
  std::vector<std::pair<fs::path, fs::path>> m_files;
};

// Creates the folders of a relative path below `target`; an existing part
// that is not a folder fails.
bool make_folders(const fs::path& target, const fs::path& relative) {
  fs::path at = target;
  for (const fs::path& part : relative) {
    at /= part;
    if (::mkdir(at.c_str(), 0755) == 0) continue;
    struct stat info {};
    if (errno != EEXIST || ::stat(at.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  }
  return true;
}

// Writes the current entry of the archive into a new file beside `place`.
bool write_entry(unzFile zip, const fs::path& place, unsigned mode, fs::path& temp) {
  static std::atomic<unsigned> counter{0};
  temp = place.parent_path() / ("." + place.filename().string() + ".renewo-" +
                                std::to_string(::getpid()) + "-" +
                                std::to_string(counter.fetch_add(1)));
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = unzOpenCurrentFile(zip) == UNZ_OK;
  std::vector<char> buffer(kChunk);
  while (ok) {
    const int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (n < 0) ok = false;
    if (n <= 0) break;
    for (int done = 0; ok && done < n;) {
      const ssize_t w = ::write(fd, buffer.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) ok = false;
      else done += static_cast<int>(w);
    }
  }
  // Closing checks the entry's CRC once it was read to its end.
  if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
  // The umask must not take the run bits away.
  if (ok && (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)) ok = false;
  if (::close(fd) != 0) ok = false;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace

std::optional<ArchiveEntryName> safe_entry_name(std::string_view stored, bool utf8) {
  std::optional<std::string> text;
  if (utf8) {
    if (valid_utf8(stored)) text = std::string(stored);
  } else {
    text = strict_gbk_to_utf8(stored);
  }
  if (!text || text->empty()) return std::nullopt;
  std::string name = *text;
  for (char& c : name)
    if (c == '\\') c = '/';
  ArchiveEntryName out;
  if (name.back() == '/') {
    out.folder = true;
    name.pop_back();
  }
  if (name.empty() || name.front() == '/') return std::nullopt;
  // "C:" starts a Windows path that ignores the folder it is unpacked into.
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
    return std::nullopt;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view part(name.data() + start, end - start);
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    for (char c : part)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
    start = end + 1;
  }
  out.path = name;
  return out;
}

namespace {

class Archive {
 public:
  explicit Archive(const fs::path& file) : m_zip(open(file)) {}
  ~Archive() {
    if (m_zip) unzClose(m_zip);
  }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;
  unzFile zip() const { return m_zip; }

 private:
  static unzFile open(const fs::path& file) {
    // The file must start as a ZIP archive does, whatever its name says.
    char head[4] = {};
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const bool read = fd >= 0 && ::read(fd, head, 4) == 4;
    if (fd >= 0) ::close(fd);
    if (!read || std::memcmp(head, "PK\x03\x04", 4) != 0) return nullptr;
    return unzOpen64(file.c_str());
  }
  unzFile m_zip;
};

// Every entry's place and kind, or nothing with `error` set.
std::optional<std::vector<Entry>> read_entries(unzFile zip, std::string& error) {
  if (!zip) {
    error = "更新包不是有效的压缩文件";
    return std::nullopt;
  }
  std::vector<Entry> entries;
  std::vector<char> extra(65536);
  int status = unzGoToFirstFile(zip);
  while (status == UNZ_OK) {
    unz_file_info64 info{};
    char stored[4096];
    if (unzGetCurrentFileInfo64(zip, &info, stored, sizeof stored, extra.data(),
                                static_cast<uLong>(extra.size()), nullptr, 0) != UNZ_OK ||
        info.size_filename >= sizeof stored) {
      error = "更新包已损坏";
      return std::nullopt;
    }
    const std::string_view stored_name(stored, info.size_filename);
    const std::string_view extra_field(extra.data(), info.size_file_extra);
    std::optional<ArchiveEntryName> name;
    if (info.flag & kUtf8NameFlag)
      name = safe_entry_name(stored_name, true);
    else if (auto unicode = unicode_path(extra_field, stored_name))
      name = safe_entry_name(*unicode, true);
    else
      name = safe_entry_name(stored_name, false);
    if (!name) {
      error = "更新包中的文件名不安全：" + gbk_to_utf8(stored_name);
      return std::nullopt;
    }
    Entry entry;
    entry.name = *name;
    if ((info.version >> 8) == kMadeOnUnix && (info.external_fa >> 16) != 0) {
      const unsigned unix_mode = info.external_fa >> 16;
      const unsigned kind = unix_mode & S_IFMT;
      if (kind == S_IFDIR) {
        entry.name.folder = true;
      } else if (kind != S_IFREG && kind != 0) {
        // Links could point anywhere; devices and pipes are no program files.
        error = "更新包含有链接或特殊文件：" + entry.name.path;
        return std::nullopt;
      }
      // Set-id bits are never taken from a download; the owner keeps
      // reading and writing.
      entry.mode = (unix_mode & 0777) | 0600;
    }
    entry.offset = unzGetOffset64(zip);
    entries.push_back(std::move(entry));
    status = unzGoToNextFile(zip);
  }
  if (status != UNZ_END_OF_LIST_OF_FILE) {
    error = "更新包已损坏";
    return std::nullopt;
  }
  return entries;
}

}  // namespace

UnpackResult check_update_archive(const fs::path& archive) {
  UnpackResult result;
  Archive zip(archive);
  result.ok = read_entries(zip.zip(), result.error).has_value();
  return result;
}

UnpackResult unpack_update(const fs::path& archive, const fs::path& target) {
  UnpackResult result;
  Archive archive_file(archive);
  unzFile zip = archive_file.zip();
  // First every name and kind, before anything is written.
  const std::optional<std::vector<Entry>> entries = read_entries(zip, result.error);
  if (!entries) return result;

  // Then every file beside its place, and only then into place.
  Staging staging;
  for (const Entry& entry : *entries) {
    const fs::path relative = fs::path(entry.name.path);
    if (entry.name.folder) {
      if (!make_folders(target, relative)) {
        result.error = "无法创建文件夹：" + entry.name.path;
        return result;
      }
      continue;
    }
    if (!make_folders(target, relative.parent_path())) {
      result.error = "无法创建文件夹：" + entry.name.path;
      return result;
    }
    const fs::path place = target / relative;
    unsigned mode = entry.mode;
    if (mode == 0) {
      struct stat existing {};
      mode = ::stat(place.c_str(), &existing) == 0 ? (existing.st_mode & 0777) | 0600 : 0644;
    }
    fs::path temp;
    if (unzSetOffset64(zip, entry.offset) != UNZ_OK || !write_entry(zip, place, mode, temp)) {
      result.error = "无法写入文件：" + entry.name.path;
      return result;
    }
    staging.add(temp, place);
  }
  std::string failed;
  if (!staging.commit(result.files, failed)) {
    result.error = "无法替换文件：" + failed;
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace kasvel
