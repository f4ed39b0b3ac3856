// Unpacking release archives: entry names that would leave the run
// directory, links and broken archives are refused before anything is
// written; good archives replace files whole and keep their run bits.

#include "update_archive.h"
#include "zip_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace kasvel {
namespace {

namespace fs = std::filesystem;
using test::read_bytes;
using test::tree;
using test::write_bytes;
using test::write_zip;
using test::ZipEntry;

// root is named from the pid and the current test's name, so no two tests share a folder. run is
// the folder unpacked into, and the archive lies beside it in root, outside run.
class UpdateArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("kasvel_unpack_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    run = root / "run";
    fs::create_directories(run);
    archive = root / "kasvel.zip";
  }
  void TearDown() override { fs::remove_all(root); }

  // Masking with 0777 keeps the permission bits only, so file type and set-uid bits take no part
  // in the comparisons.
  unsigned mode_of(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info.st_mode & 0777;
  }

  fs::path root, run, archive;
};

// safe_entry_name gets the stored bytes and the entry's UTF-8 flag; unflagged names are decoded as
// GBK, as the case comments show. Accepted names come back with '/' separators. A trailing slash
// sets folder and is dropped. Refused: either kind of root, any "..", ".", empty parts, drive
// letters with or without a separator, control characters, an empty name, undecodable bytes and an
// overlong UTF-8 slash.
TEST(SafeEntryName, NamesStayInsideTheFolder) {
  struct Case {
    const char* stored;
    bool utf8;
    const char* path;  // nullptr: refused
    bool folder;
  };
  const Case kCases[] = {
      {"kasvel", false, "kasvel", false},
      {"lib/libkasvel_core.so", false, "lib/libkasvel_core.so", false},
      {"lib/", false, "lib", true},
      {"docs\\readme.txt", false, "docs/readme.txt", false},
      {"\xcb\xb5\xc3\xf7.txt", false, "说明.txt", false},           // GBK 说明
      {"\xe8\xaf\xb4\xe6\x98\x8e.txt", true, "说明.txt", false},    // UTF-8 说明
      {"/etc/passwd", false, nullptr, false},
      {"\\etc\\passwd", false, nullptr, false},
      {"../evil", false, nullptr, false},
      {"..\\evil", false, nullptr, false},
      {"lib/../../evil", false, nullptr, false},
      {"lib\\..\\..\\evil", false, nullptr, false},
      {"..", false, nullptr, false},
      {"./kasvel", false, nullptr, false},
      {"lib//x.so", false, nullptr, false},
      {"C:\\Windows\\evil.dll", false, nullptr, false},
      {"c:evil", false, nullptr, false},
      {"", false, nullptr, false},
      {"/", false, nullptr, false},
      {"bad\x01name", false, nullptr, false},
      {"bad\nname", false, nullptr, false},
      {"\x81", false, nullptr, false},              // a GBK lead byte alone
      {"\xe8\xaf", true, nullptr, false},           // UTF-8 cut short
      {"\xc0\xaf..\xc0\xaf", true, nullptr, false}, // overlong '/'
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.stored);
    const auto name = safe_entry_name(c.stored, c.utf8);
    if (!c.path) {
      // A refused name yields no value at all; for example, lib/../../evil is not shortened to
      // evil.
      EXPECT_FALSE(name.has_value());
      continue;
    }
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(name->path, c.path);
    EXPECT_EQ(name->folder, c.folder);
  }
}

// Before unpacking, run holds kasvel at 0755, viru.ini and a readme at 0640. The archive replaces
// two of these, adds a library, a GBK-named file and tools/setup, and leaves viru.ini alone.
TEST_F(UpdateArchiveTest, AGoodArchiveReplacesFilesWithTheirRunBits) {
  write_bytes(run / "kasvel", "old program");
  ::chmod((run / "kasvel").c_str(), 0755);
  write_bytes(run / "viru.ini", "[shop]\r\nName=小店\r\n");
  write_bytes(run / "readme.txt", "old readme");
  ::chmod((run / "readme.txt").c_str(), 0640);
  struct stat before {};
  ::stat((run / "kasvel").c_str(), &before);

  write_zip(archive, {
                         {"kasvel", "new program", 0100755},
                         {"lib/", "", 040755},
                         {"lib/libkasvel_core.so", "library", 0100644},
                         {"\xcb\xb5\xc3\xf7.txt", "notes", 0100644},
                         // Made on Windows: no modes stored, the replaced
                         // file keeps its own.
                         {"readme.txt", "new readme", 0, false, false},
                         {"tools/setup", "script", 0104755},  // set-uid dropped
                     });
  // The archive has six entries, and lib/ is a folder, so five files are counted.
  ASSERT_TRUE(check_update_archive(archive).ok);
  const UnpackResult result = unpack_update(archive, run);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.files, 5);

  EXPECT_EQ(read_bytes(run / "kasvel"), "new program");
  EXPECT_EQ(mode_of(run / "kasvel"), 0755u);
  EXPECT_EQ(read_bytes(run / "lib/libkasvel_core.so"), "library");
  EXPECT_EQ(mode_of(run / "lib/libkasvel_core.so"), 0644u);
  EXPECT_EQ(read_bytes(run / "说明.txt"), "notes");
  EXPECT_EQ(read_bytes(run / "readme.txt"), "new readme");
  // The readme entry stores no mode, so the replaced file keeps its 0640.
  EXPECT_EQ(mode_of(run / "readme.txt"), 0640u);
  // tools has no entry of its own but appears in the tree below, so parent folders are made for
  // the files that need them.
  EXPECT_EQ(mode_of(run / "tools/setup"), 0755u);
  // viru.ini is not in the archive and must survive byte for byte, CRLF and Chinese text included.
  EXPECT_EQ(read_bytes(run / "viru.ini"), "[shop]\r\nName=小店\r\n");
  // Replaced by a rename, not written over: a running program keeps its file.
  struct stat after {};
  ::stat((run / "kasvel").c_str(), &after);
  // A different inode shows that the old file was replaced by a rename instead of being rewritten
  // in place.
  EXPECT_NE(before.st_ino, after.st_ino);
  EXPECT_EQ(tree(run), (std::vector<std::string>{"kasvel", "lib", "lib/libkasvel_core.so",
                                                 "readme.txt", "tools", "tools/setup",
                                                 "viru.ini", "说明.txt"}));
}

TEST_F(UpdateArchiveTest, UnsafeArchivesAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    std::vector<ZipEntry> entries;
    const char* error_start;
  };
  // Each case pairs a good kasvel entry with one bad entry, so the whole archive must be refused
  // and not just the bad entry. The "absolute" name points at root/evil, beside run, which the
  // loop checks stays absent.
  const std::vector<Case> kCases = {
      {"parent", {{"kasvel", "x"}, {"../evil", "x"}}, "更新包中的文件名不安全"},
      {"parent backslash", {{"kasvel", "x"}, {"..\\evil", "x"}}, "更新包中的文件名不安全"},
      {"deep parent", {{"kasvel", "x"}, {"lib/../../evil", "x"}}, "更新包中的文件名不安全"},
      {"absolute", {{"kasvel", "x"}, {(root / "evil").string(), "x"}}, "更新包中的文件名不安全"},
      {"symlink", {{"kasvel", "x"}, {"lib", "/etc", 0120777}}, "更新包含有链接或特殊文件"},
      {"fifo", {{"kasvel", "x"}, {"pipe", "", 010644}}, "更新包含有链接或特殊文件"},
      {"bad GBK name", {{"kasvel", "x"}, {"a\x81", "x"}}, "更新包中的文件名不安全"},
  };
  write_bytes(run / "kasvel", "old program");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove(archive);
    write_zip(archive, c.entries);
    EXPECT_FALSE(check_update_archive(archive).ok);
    const UnpackResult result = unpack_update(archive, run);
    EXPECT_FALSE(result.ok);
    // rfind from position 0 only tries a match at the start, which makes this a prefix check; the
    // rest of the message varies with the entry.
    EXPECT_EQ(result.error.rfind(c.error_start, 0), 0u) << result.error;
    EXPECT_EQ(tree(run), std::vector<std::string>{"kasvel"});
    EXPECT_EQ(read_bytes(run / "kasvel"), "old program");
    EXPECT_FALSE(fs::exists(root / "evil"));
  }
}

// move_into_place moves each (source, target) pair in order. The third source does not exist, so
// that move fails after a and b went in. Then both moves are taken back: moved ends at 0, failed
// names the target c, a holds "old a" again, and b and every .new- file are gone.
TEST_F(UpdateArchiveTest, AFailedMoveTakesBackEveryFileMovedAndPutsTheOldOnesBack) {
  write_bytes(run / "a", "old a");
  write_bytes(run / ".new-a", "new a");
  write_bytes(run / ".new-b", "new b");
  // The third new file is missing: its move fails after two went in.
  const std::vector<std::pair<fs::path, fs::path>> files = {
      {run / ".new-a", run / "a"}, {run / ".new-b", run / "b"}, {run / ".gone", run / "c"}};
  // moved starts at -1 so the check below proves the call wrote it.
  int moved = -1;
  std::string failed;
  EXPECT_FALSE(move_into_place(files, moved, failed));
  EXPECT_EQ(moved, 0);
  EXPECT_EQ(failed, (run / "c").string());
  EXPECT_EQ(read_bytes(run / "a"), "old a");
  EXPECT_EQ(tree(run), std::vector<std::string>{"a"});
}

// Broken archives must be refused whole. The tree check at the end shows that no temp files or
// half-written pieces are left in run.
TEST_F(UpdateArchiveTest, BrokenArchivesReplaceNothingAndLeaveNoPieces) {
  write_bytes(run / "kasvel", "old program");
  write_bytes(run / "data.txt", "old data");

  struct Case {
    const char* name;
    std::string bytes;
  };
  write_zip(archive, {{"data.txt", std::string(5000, 'd')}, {"kasvel", std::string(5000, 'k')}});
  std::string good = read_bytes(archive);
  // The second entry's compressed bytes damaged: its CRC fails while the
  // first entry is already written beside its place.
  std::string damaged = good;
  // The search starts at 40, past the first entry's header and name, so it finds the name in the
  // second entry's header. The ten bytes flipped with 0x55 lie after that 6-byte name.
  const auto second = damaged.find("kasvel", 40);
  ASSERT_NE(second, std::string::npos);
  for (std::size_t i = second + 10; i < second + 20; ++i) damaged[i] ^= 0x55;
  const std::vector<Case> kCases = {
      {"not a zip", "MZ this is no archive"},
      {"empty", ""},
      {"cut short", good.substr(0, good.size() / 2)},
      {"damaged entry", damaged},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    write_bytes(archive, c.bytes);
    // Known before anything is done: damage included.
    EXPECT_FALSE(check_update_fits(archive, run).ok);
    const UnpackResult result = unpack_update(archive, run);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(read_bytes(run / "kasvel"), "old program");
    EXPECT_EQ(read_bytes(run / "data.txt"), "old data");
    EXPECT_EQ(tree(run), (std::vector<std::string>{"data.txt", "kasvel"}));
  }
}

}  // namespace
}  // namespace kasvel
