// The till writes the updater it carries into its run directory, runnable.

#include "updater_program.h"
#include "updater_payload.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace kasvel {
namespace {

namespace fs = std::filesystem;

std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

unsigned mode_of(const fs::path& file) {
  struct stat info {};
  EXPECT_EQ(::stat(file.c_str(), &info), 0);
  // Keeps only the permission bits and drops the file-type bits.
  return info.st_mode & 0777;
}

TEST(UpdaterProgram, TheCarriedBytesAreTheBuiltUpdater) {
  const std::string_view carried = updater_program_bytes();
  ASSERT_GT(carried.size(), 4u);
  // The carried bytes must start with the ELF magic number.
  EXPECT_EQ(carried.substr(0, 4), "\x7f" "ELF");
  // They must equal the renewo built into KASVEL_BIN_DIR byte for byte.
  EXPECT_EQ(carried, bytes_of(fs::path(KASVEL_BIN_DIR) / "renewo"));
}

TEST(UpdaterProgram, IsWrittenWithItsRunBitOverWhateverLayThere) {
  // The process id in the folder name keeps runs at the same time apart.
  const fs::path dir = fs::temp_directory_path() / ("kasvel_renewo_w_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "renewo";
  struct Case {
    const char* name;
    const char* before;  // nullptr: no file
    unsigned mode;
  };
  const Case kCases[] = {
      {"no file", nullptr, 0},
      {"an old updater without its run bit", "old bytes", 0644},
      {"the same updater without its run bit", "", 0600},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove(file);
    if (c.before) {
      // An empty before writes the carried bytes themselves, so the existing file already has the
      // right content but lacks the run bit.
      std::ofstream(file, std::ios::binary)
          << (*c.before ? std::string(c.before) : std::string(updater_program_bytes()));
      ::chmod(file.c_str(), c.mode);
    }
    ASSERT_TRUE(write_updater_program(file));
    EXPECT_EQ(bytes_of(file), updater_program_bytes());
    // Each case ends with mode 0755, whatever mode the old file had.
    EXPECT_EQ(mode_of(file), 0755u);
  }
  // A folder in its place cannot be written: said so, not pretended.
  fs::remove(file);
  fs::create_directories(file / "inside");
  // Writing fails and reports false.
  EXPECT_FALSE(write_updater_program(file));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kasvel
