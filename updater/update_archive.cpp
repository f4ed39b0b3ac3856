#include "update_archive.h"

#include "gbk.h"

#include <unzip.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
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
  ZPOS64_T size = 0;      // its bytes once unpacked
};

// A name beside `place` for a file of this update's own ("kind": the new
// file written, or the old one kept aside).
fs::path beside(const fs::path& place, const char* kind) {
  static std::atomic<unsigned> counter{0};
  return place.parent_path() / ("." + place.filename().string() + ".renewo-" + kind + "-" +
                                std::to_string(::getpid()) + "-" +
                                std::to_string(counter.fetch_add(1)));
}

// The folders this update made: taken away again when it fails.
class MadeFolders {
 public:
  void add(fs::path folder) { m_folders.push_back(std::move(folder)); }
  void remove_all() {
    // The deepest first; one that holds something stays.
    for (auto it = m_folders.rbegin(); it != m_folders.rend(); ++it) ::rmdir(it->c_str());
    m_folders.clear();
  }

 private:
  std::vector<fs::path> m_folders;
};

// Creates the folders of a relative path below `target`; an existing part
// that is not a folder fails.
bool make_folders(const fs::path& target, const fs::path& relative, MadeFolders& made) {
  fs::path at = target;
  for (const fs::path& part : relative) {
    at /= part;
    if (::mkdir(at.c_str(), 0755) == 0) {
      made.add(at);
      continue;
    }
    struct stat info {};
    if (errno != EEXIST || ::stat(at.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  }
  return true;
}

// Writes the current entry of the archive into a new file beside `place`.
bool write_entry(unzFile zip, const fs::path& place, unsigned mode, fs::path& temp) {
  temp = beside(place, "new");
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
    entry.size = info.uncompressed_size;
    entries.push_back(std::move(entry));
    status = unzGoToNextFile(zip);
  }
  if (status != UNZ_END_OF_LIST_OF_FILE) {
    error = "更新包已损坏";
    return std::nullopt;
  }
  return entries;
}

// Reads every entry's bytes to its end, so that its checksum is checked;
// the name of the first one that is damaged, or nothing.
std::optional<std::string> damaged_entry(unzFile zip, const std::vector<Entry>& entries) {
  std::vector<char> buffer(kChunk);
  for (const Entry& entry : entries) {
    if (entry.name.folder) continue;
    bool ok = unzSetOffset64(zip, entry.offset) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK;
    while (ok) {
      const int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
      if (n < 0) ok = false;
      if (n <= 0) break;
    }
    if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
    if (!ok) return entry.name.path;
  }
  return std::nullopt;
}

// What stands at `path` now: nothing, a folder, or something else.
enum class Standing { Nothing, Folder, Other };
Standing standing(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return Standing::Nothing;
  return S_ISDIR(info.st_mode) ? Standing::Folder : Standing::Other;
}

// Why the entries cannot be put into `target` as they are: a file where a
// folder must go or the other way round, a folder without write rights, not
// room enough. Empty when they can.
std::string unfit(const std::vector<Entry>& entries, const fs::path& target) {
  std::map<std::string, bool> folder_in_archive;  // every path and whether it is a folder
  for (const Entry& entry : entries) {
    const fs::path relative(entry.name.path);
    fs::path at;
    for (auto part = relative.begin(); part != relative.end(); ++part) {
      at /= *part;
      const bool last = std::next(part) == relative.end();
      const bool folder = !last || entry.name.folder;
      const auto [known, added] = folder_in_archive.emplace(at.string(), folder);
      if (!added && known->second != folder)
        return "更新包中的文件与文件夹同名：" + at.string();
    }
  }
  std::uintmax_t bytes = 0;
  std::set<std::string> checked;
  for (const auto& [path, folder] : folder_in_archive) {
    const Standing now = standing(target / path);
    if (folder && now == Standing::Other) return "运行目录中已有同名文件，无法放入文件夹：" + path;
    if (!folder && now == Standing::Folder) return "运行目录中已有同名文件夹，无法放入文件：" + path;
    // The deepest folder that exists must take new names.
    if (!folder || now == Standing::Nothing) {
      fs::path parent = (target / path).parent_path();
      while (standing(parent) == Standing::Nothing && parent != target) parent = parent.parent_path();
      if (checked.insert(parent.string()).second && ::access(parent.c_str(), W_OK | X_OK) != 0)
        return "没有写入运行目录的权限：" + parent.string();
    }
  }
  for (const Entry& entry : entries) bytes += entry.size;
  struct statvfs disk {};
  // The new files are written beside the old ones before either goes: the
  // disk must hold them all, with a little room to spare.
  if (::statvfs(target.c_str(), &disk) == 0 &&
      static_cast<std::uintmax_t>(disk.f_bavail) * disk.f_frsize < bytes + (8u << 20))
    return "磁盘空间不足，无法解压更新包";
  return {};
}

}  // namespace

UnpackResult check_update_archive(const fs::path& archive) {
  UnpackResult result;
  Archive zip(archive);
  result.ok = read_entries(zip.zip(), result.error).has_value();
  return result;
}

UnpackResult check_update_fits(const fs::path& archive, const fs::path& target) {
  UnpackResult result;
  Archive zip(archive);
  const std::optional<std::vector<Entry>> entries = read_entries(zip.zip(), result.error);
  if (!entries) return result;
  if (const auto damaged = damaged_entry(zip.zip(), *entries)) {
    result.error = "更新包已损坏：" + *damaged;
    return result;
  }
  result.error = unfit(*entries, target);
  result.ok = result.error.empty();
  return result;
}

bool move_into_place(const std::vector<std::pair<fs::path, fs::path>>& files, int& moved,
                     std::string& failed) {
  // Each old file is kept aside until every new one is in place, so that a
  // failure half-way puts the old ones back: the folder holds the old
  // release or the new one, never a mix.
  std::vector<std::pair<fs::path, fs::path>> done;  // place, old file kept aside ("" none)
  bool ok = true;
  for (const auto& [temp, place] : files) {
    fs::path kept;
    // A folder where a file must go is not moved aside.
    if (standing(place) == Standing::Folder) ok = false;
    if (ok && standing(place) != Standing::Nothing) {
      kept = beside(place, "old");
      if (::rename(place.c_str(), kept.c_str()) != 0) {
        ok = false;
      }
    }
    if (ok && ::rename(temp.c_str(), place.c_str()) != 0) {
      if (!kept.empty()) ::rename(kept.c_str(), place.c_str());
      ok = false;
    }
    if (!ok) {
      failed = place.string();
      break;
    }
    done.emplace_back(place, kept);
  }
  if (ok) {
    for (const auto& [place, kept] : done)
      if (!kept.empty()) ::unlink(kept.c_str());
    moved = static_cast<int>(done.size());
    return true;
  }
  for (auto it = done.rbegin(); it != done.rend(); ++it) {
    const auto& [place, kept] = *it;
    if (kept.empty()) ::unlink(place.c_str());
    else ::rename(kept.c_str(), place.c_str());
  }
  moved = 0;
  return false;
}

UnpackResult unpack_update(const fs::path& archive, const fs::path& target) {
  UnpackResult result;
  Archive archive_file(archive);
  unzFile zip = archive_file.zip();
  // First every name and kind, before anything is written.
  const std::optional<std::vector<Entry>> entries = read_entries(zip, result.error);
  if (!entries) return result;

  // Then every file beside its place, and only then into place.
  std::vector<std::pair<fs::path, fs::path>> written;  // new file, its place
  MadeFolders made;
  const auto give_up = [&](std::string error) {
    for (const auto& [temp, place] : written) ::unlink(temp.c_str());
    made.remove_all();
    result.error = std::move(error);
    return result;
  };
  for (const Entry& entry : *entries) {
    const fs::path relative = fs::path(entry.name.path);
    if (entry.name.folder) {
      if (!make_folders(target, relative, made)) return give_up("无法创建文件夹：" + entry.name.path);
      continue;
    }
    if (!make_folders(target, relative.parent_path(), made))
      return give_up("无法创建文件夹：" + entry.name.path);
    const fs::path place = target / relative;
    unsigned mode = entry.mode;
    if (mode == 0) {
      struct stat existing {};
      mode = ::stat(place.c_str(), &existing) == 0 ? (existing.st_mode & 0777) | 0600 : 0644;
    }
    fs::path temp;
    if (unzSetOffset64(zip, entry.offset) != UNZ_OK || !write_entry(zip, place, mode, temp))
      return give_up("无法写入文件：" + entry.name.path);
    written.emplace_back(temp, place);
  }
  std::string failed;
  // Those moved were taken back: only the new files not moved remain for
  // give_up to remove.
  if (!move_into_place(written, result.files, failed)) return give_up("无法替换文件：" + failed);
  result.ok = true;
  return result;
}

}  // namespace kasvel
