/*
 * Tests the profile reader and writer on files written byte by byte. Reads match section and key
 * names without regard to case, trim the value, strip one surrounding pair of quotes and return
 * UTF-8 from the file's GBK bytes. Writes change one line in place, create a missing file or
 * section, refuse text GBK cannot hold, and keep the whole value visible to a reader running at
 * the same time. Each test works in its own temporary folder, and ShopSettings is checked to keep
 * its values in that folder's viru.ini.
 */
#include "gbk.h"
#include "ini_file.h"
#include "run_directory.h"
#include "shop_settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace kasvel {
namespace {

// GBK bytes of the Chinese texts the fixtures use.
constexpr const char* kCeShi = "\xB2\xE2\xCA\xD4";  // 测试
constexpr const char* kZhen = "\xD5\xE6";           // 真
constexpr const char* kKeLe = "\xBF\xC9\xC0\xD6";   // 可乐

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the run's random seed and the test's name so that tests do not share
    // files; remove_all first clears anything left from an earlier run.
    m_dir = std::filesystem::temp_directory_path() /
            ("kasvel_ini_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    m_file = m_dir / "viru.ini";
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }

  void put(const std::string& bytes) {
    // Binary mode keeps \r\n and GBK bytes exactly as given, with no newline translation.
    std::ofstream(m_file, std::ios::binary) << bytes;
  }
  // "<missing>" lets an absent file show up as a mismatch that differs from an empty one.
  std::string bytes() { return read_file_bytes(m_file).value_or("<missing>"); }

  std::filesystem::path m_dir;
  std::filesystem::path m_file;
};

TEST_F(IniFileTest, ReadsLikeAWindowsProfile) {
  // "[SHOP]" is read for "shop", the earlier [other] section's Name is never taken, a line
  // starting with ";" defines no key, and the last line is read without a line end.
  put(std::string("; comment\r\n[other]\r\nName=wrong\r\n[SHOP]\r\n") +
      "Name = " + kCeShi + "  \r\n" +
      "name WORD=store\r\n" +
      "Console=" + kZhen + " \r\n" +
      "Quoted=\"" + kKeLe + " \"\r\n" +
      "Single='x'\r\n" +
      "Half=\"abc\r\n" +
      ";Flash Pro=" + kZhen + "\r\n" +
      "Empty=\r\n" +
      "Last=no line end");
  struct Case {
    const char* key;
    const char* value;
  };
  // Inner spaces of a key count but its case does not. A quoted value keeps its inner trailing
  // space, and a lone opening quote stays in the value.
  const Case kCases[] = {
      {"Name", "测试"},        {"Name word", "store"}, {"NAME WORD", "store"},
      {"Console", "真"},       {"Quoted", "可乐 "},    {"Single", "x"},
      {"Half", "\"abc"},       {"Flash Pro", ""},      {"Empty", ""},
      {"Missing", ""},         {"Last", "no line end"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(read_profile(m_file, "shop", c.key), c.value);
  }
  EXPECT_EQ(read_profile(m_file, "nosection", "Name"), "");
  EXPECT_EQ(read_profile(m_dir / "absent.ini", "shop", "Name"), "");
}

TEST_F(IniFileTest, CutsLongValuesAtACharacterBoundary) {
  std::string value;
  for (int i = 0; i < 6000; ++i) value += kKeLe;  // 24000 bytes
  put("[shop]\nLong=" + value + "\n");
  std::string read = read_profile(m_file, "shop", "Long");
  // The length is checked in GBK, the file's own bytes: 10238 bytes of two-byte characters are
  // exactly 5119 whole characters.
  auto gbk = utf8_to_gbk(read);
  ASSERT_TRUE(gbk);
  // Byte 10239 would be the first half of a character: it is left out.
  EXPECT_EQ(gbk->size(), 10238u);
  // The first four bytes are the repeated text, so the cut falls at the end of the value and not
  // at its start.
  EXPECT_EQ(gbk->substr(0, 4), kKeLe);
}

TEST_F(IniFileTest, WritesChangeOnlyTheirLine) {
  const std::string before = std::string("[shop]\r\nName=") + kCeShi +
                             "\r\nconsole=x\r\n\r\n[other]\r\nKey=1\r\n";
  struct Case {
    const char* name;
    const char* key;
    const char* value;
    std::string after;
  };
  // Writing "Console" replaces the line "console=x" and takes the key's spelling as given. A new
  // key goes after the section's last key, before the blank line.
  const Case kCases[] = {
      {"replace keeps order and case of others", "Console", "真",
       std::string("[shop]\r\nName=") + kCeShi + "\r\nConsole=" + kZhen +
           "\r\n\r\n[other]\r\nKey=1\r\n"},
      {"empty value stays as key=", "Name", "",
       "[shop]\r\nName=\r\nconsole=x\r\n\r\n[other]\r\nKey=1\r\n"},
      {"new key goes at the end of the section", "Name text", "可乐",
       std::string("[shop]\r\nName=") + kCeShi + "\r\nconsole=x\r\nName text=" +
           kKeLe + "\r\n\r\n[other]\r\nKey=1\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case starts again from the same file, since the case before has rewritten it.
    put(before);
    ASSERT_TRUE(write_profile(m_file, "shop", c.key, c.value));
    EXPECT_EQ(bytes(), c.after);
  }
}

TEST_F(IniFileTest, CreatesFileAndSectionWhenMissing) {
  ASSERT_TRUE(write_profile(m_file, "shop", "Name", "测试"));
  EXPECT_EQ(bytes(), std::string("[shop]\r\nName=") + kCeShi + "\r\n");

  put("[other]\nKey=1");
  ASSERT_TRUE(write_profile(m_file, "shop", "Console", "真"));
  // The file's own \n line ends are kept for the new section, and the last line "Key=1" gains the
  // line end it lacked.
  EXPECT_EQ(bytes(), std::string("[other]\nKey=1\n[shop]\nConsole=") + kZhen + "\n");
  EXPECT_EQ(read_profile(m_file, "shop", "console"), "真");
}

TEST_F(IniFileTest, RefusesTextThatGbkCannotHold) {
  put("[shop]\nName=old\n");
  // The text ends in a four-byte UTF-8 character. After the refused write the file's bytes are
  // unchanged.
  EXPECT_FALSE(write_profile(m_file, "shop", "Name", "shop \xF0\x9F\x98\x80"));
  EXPECT_EQ(bytes(), "[shop]\nName=old\n");
}

TEST_F(IniFileTest, SettingsUseTheRunDirectory) {
  const ShopSettings settings(m_dir);
  EXPECT_EQ(settings.shop_name(), "");
  // Quotes inside the name are not a surrounding pair, so they are stored and read back unchanged.
  settings.set_shop_name("縗'\"店");
  EXPECT_EQ(read_profile(m_file, "shop", "name"), "縗'\"店");
  settings.set_remote_mode("真 ");
  EXPECT_TRUE(settings.remote_mode());
  // Only the value set above, with its trailing space trimmed, turns remote mode on; "TRUE", "1",
  // an empty value and another word all read as off.
  for (const char* off : {"TRUE", "1", "", "假"}) {
    settings.set_remote_mode(off);
    EXPECT_FALSE(settings.remote_mode()) << off;
  }
  // Deleted while running: reads are empty, the next write creates the file.
  std::filesystem::remove(m_file);
  EXPECT_EQ(settings.shop_name(), "");
  settings.set_last_account("admin");
  EXPECT_EQ(bytes(), "[shop]\r\nName text=admin\r\n");
}

TEST_F(IniFileTest, ConcurrentReaderNeverSeesAHalfWrittenFile) {
  std::string long_a(5000, 'a'), long_b(5000, 'b');
  // Both values are 5000 bytes long. Any other read counts as bad, including the empty text
  // read_profile gives for a missing file.
  ASSERT_TRUE(write_profile(m_file, "shop", "Value", long_a));
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!done) {
      std::string v = read_profile(m_file, "shop", "Value");
      if (v != long_a && v != long_b) ++bad;
    }
  });
  // Alternating values make every write a real change, 300 writes in all.
  for (int i = 0; i < 300; ++i)
    write_profile(m_file, "shop", "Value", i % 2 ? long_a : long_b);
  done = true;
  reader.join();
  EXPECT_EQ(bad, 0);
}

}  // namespace
}  // namespace kasvel
