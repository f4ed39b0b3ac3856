#pragma once
// Release archives for the updater tests, written with minizip as any zip
// tool writes them, with names, kinds and modes of the test's choice.

#include <zip.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kasvel::test {

struct ZipEntry {
  std::string name;            // stored bytes (GBK or UTF-8)
  std::string data;
  unsigned unix_mode = 0100644;
  bool utf8 = false;           // the UTF-8 name flag
  bool made_on_unix = true;    // else no Unix modes are stored
};

inline void write_zip(const std::filesystem::path& file, const std::vector<ZipEntry>& entries) {
  zipFile zip = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  for (const ZipEntry& e : entries) {
    zip_fileinfo info{};
    info.external_fa = e.made_on_unix ? static_cast<uLong>(e.unix_mode) << 16 : 0;
    const uLong made_by = e.made_on_unix ? (3u << 8) | 20u : 20u;
    ASSERT_EQ(zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0,
                                      nullptr, Z_DEFLATED, 6, 0, -MAX_WBITS, 8,
                                      Z_DEFAULT_STRATEGY, nullptr, 0, made_by,
                                      e.utf8 ? 0x800 : 0, 0),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())),
              ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

inline std::string read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_bytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// Every file and folder below `dir`, relative, sorted.
inline std::vector<std::string> tree(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    out.push_back(std::filesystem::relative(e.path(), dir).string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace kasvel::test
