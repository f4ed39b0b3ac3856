#include "ini_file.h"

#include "gbk.h"
#include "run_directory.h"

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace kasvel {
namespace {

// Writers in one process take turns, so two writes of different keys do not
// lose each other's change. Readers need no lock: files are replaced whole.
std::mutex g_write_mutex;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && (is_blank(s.front()) || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (is_blank(s.back()) || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// GBK bytes: ASCII letters fold; the bytes of double-byte characters never
// fall in A-Z when they follow a lead byte, so comparing byte by byte with
// ASCII folding would misfire only on trail bytes. Step over pairs instead.
bool names_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    if (ca >= 0x81 && ca <= 0xFE && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

struct Line {
  std::string_view text;   // without the line end
  std::string_view ending; // "\r\n", "\n" or "" for the last line
};

std::vector<Line> split_lines(std::string_view bytes) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t nl = bytes.find('\n', pos);
    if (nl == std::string_view::npos) {
      lines.push_back({bytes.substr(pos), {}});
      break;
    }
    size_t end = nl;
    size_t ending_start = (end > pos && bytes[end - 1] == '\r') ? end - 1 : end;
    lines.push_back({bytes.substr(pos, ending_start - pos),
                     bytes.substr(ending_start, nl + 1 - ending_start)});
    pos = nl + 1;
  }
  return lines;
}

// The section name of a header line, or nothing for other lines.
std::optional<std::string_view> section_of(std::string_view line) {
  std::string_view t = trim(line);
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  size_t close = t.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return trim(t.substr(1, close - 1));
}

// The key name of a "key=value" line, or nothing.
std::optional<std::string_view> key_of(std::string_view line,
                                       std::string_view* value) {
  std::string_view t = trim(line);
  if (t.empty() || t.front() == ';') return std::nullopt;
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  if (value) *value = trim(t.substr(eq + 1));
  return trim(t.substr(0, eq));
}

// Cuts GBK bytes to at most `limit` without splitting a double-byte character.
std::string_view cut_gbk(std::string_view s, size_t limit) {
  if (s.size() <= limit) return s;
  size_t i = 0;
  while (i < limit) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t width = (c >= 0x81 && c <= 0xFE) ? 2 : 1;
    if (i + width > limit) break;
    i += width;
  }
  return s.substr(0, i);
}

}  // namespace

namespace {

// The till reads settings several times per scan (points ratio, customer
// display); each read must see the file as it is now, but re-reading an
// unchanged file is wasted work. A file counts as unchanged while its inode,
// size and modification time (nanoseconds) stay; our own writes replace the
// file, which gives it a new inode.
// A name as names_equal compares it: ASCII letters folded, the bytes of
// double-byte characters kept.
std::string folded_name(std::string_view name) {
  std::string out(name);
  for (size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 0x81 && c <= 0xFE && i + 1 < out.size()) {
      ++i;
      continue;
    }
    out[i] = ascii_lower(out[i]);
  }
  return out;
}

std::string value_key(std::string_view section, std::string_view key) {
  return folded_name(trim(section)) + '\x01' + folded_name(trim(key));
}

struct CachedFile {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified{};
  // The file's values by section and key (value_key), each as read: the
  // first line of a key counts, as a profile reader takes it.
  std::map<std::string, std::string> values;
};

std::mutex g_cache_mutex;
std::map<std::string, CachedFile> g_cache;

std::map<std::string, std::string> parse_values(std::string_view bytes) {
  std::map<std::string, std::string> values;
  std::string section;
  bool in_section = false;
  for (const Line& line : split_lines(bytes)) {
    if (auto name = section_of(line.text)) {
      section = std::string(*name);
      in_section = true;
      continue;
    }
    if (!in_section) continue;
    std::string_view value;
    auto name = key_of(line.text, &value);
    if (!name) continue;
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    values.emplace(value_key(section, *name), gbk_to_utf8(cut_gbk(value, kMaxProfileValueBytes)));
  }
  return values;
}

}  // namespace

std::string read_profile(const std::filesystem::path& file,
                         std::string_view section, std::string_view key) {
  auto gbk_section = utf8_to_gbk(section);
  auto gbk_key = utf8_to_gbk(key);
  if (!gbk_section || !gbk_key) return {};
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  std::lock_guard lock(g_cache_mutex);
  CachedFile& cached = g_cache[file.string()];
  const bool unchanged = cached.device == st.st_dev && cached.inode == st.st_ino &&
                         cached.size == st.st_size &&
                         cached.modified.tv_sec == st.st_mtim.tv_sec &&
                         cached.modified.tv_nsec == st.st_mtim.tv_nsec;
  if (!unchanged) {
    auto bytes = read_file_bytes(file);
    if (!bytes) {
      g_cache.erase(file.string());
      return {};
    }
    cached = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, parse_values(*bytes)};
  }
  auto it = cached.values.find(value_key(*gbk_section, *gbk_key));
  return it == cached.values.end() ? std::string() : it->second;
}

bool write_profile(const std::filesystem::path& file, std::string_view section,
                   std::string_view key, std::string_view value) {
  auto gbk_section = utf8_to_gbk(section);
  auto gbk_key = utf8_to_gbk(key);
  auto gbk_value = utf8_to_gbk(value);
  if (!gbk_section || !gbk_key || !gbk_value) return false;
  std::string entry = *gbk_key + "=" + *gbk_value;

  std::lock_guard lock(g_write_mutex);
  std::string bytes = read_file_bytes(file).value_or(std::string());
  std::vector<Line> lines = split_lines(bytes);

  std::string_view newline = "\r\n";
  for (const Line& line : lines)
    if (!line.ending.empty()) {
      newline = line.ending;
      break;
    }

  // Find the section and, inside it, the key's line or the end of the
  // section's last non-blank line (a new key goes there, before blank lines
  // that separate it from the next section).
  std::optional<size_t> section_line, key_line, insert_after;
  bool in_section = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (auto name = section_of(lines[i].text)) {
      if (in_section) break;
      in_section = names_equal(*name, trim(*gbk_section));
      if (in_section && !section_line) {
        section_line = i;
        insert_after = i;
      }
      continue;
    }
    if (!in_section) continue;
    if (!trim(lines[i].text).empty()) insert_after = i;
    auto name = key_of(lines[i].text, nullptr);
    if (name && names_equal(*name, trim(*gbk_key))) {
      key_line = i;
      break;
    }
  }

  std::string out;
  out.reserve(bytes.size() + entry.size() + 16);
  auto append_line = [&](const Line& line) {
    out.append(line.text);
    out.append(line.ending);
  };
  if (key_line) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i == *key_line) {
        out.append(entry);
        out.append(lines[i].ending);
      } else {
        append_line(lines[i]);
      }
    }
  } else if (insert_after) {
    for (size_t i = 0; i < lines.size(); ++i) {
      append_line(lines[i]);
      if (i == *insert_after) {
        if (lines[i].ending.empty()) out.append(newline);
        out.append(entry);
        // The last line of the file keeps having no line end.
        if (!lines[i].ending.empty()) out.append(newline);
      }
    }
  } else {
    out = bytes;
    if (!out.empty() && out.back() != '\n') out.append(newline);
    out.append("[" + *gbk_section + "]");
    out.append(newline);
    out.append(entry);
    out.append(newline);
  }
  return write_file_atomically(file, out);
}

std::vector<std::string> profile_sections(const std::filesystem::path& file) {
  std::vector<std::string> names;
  auto bytes = read_file_bytes(file);
  if (!bytes) return names;
  for (const Line& line : split_lines(*bytes))
    if (auto name = section_of(line.text)) names.push_back(gbk_to_utf8(*name));
  return names;
}

bool remove_profile_section(const std::filesystem::path& file, std::string_view section) {
  auto gbk_section = utf8_to_gbk(section);
  if (!gbk_section) return true;  // GBK cannot hold the name: no file holds it
  std::lock_guard lock(g_write_mutex);
  auto bytes = read_file_bytes(file);
  if (!bytes) return true;
  std::string out;
  out.reserve(bytes->size());
  bool removing = false;
  bool removed = false;
  for (const Line& line : split_lines(*bytes)) {
    if (auto name = section_of(line.text)) removing = names_equal(*name, trim(*gbk_section));
    if (removing) {
      removed = true;
      continue;
    }
    out.append(line.text);
    out.append(line.ending);
  }
  return !removed || write_file_atomically(file, out);
}

}  // namespace kasvel
