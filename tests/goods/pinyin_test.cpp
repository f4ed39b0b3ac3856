#include "pinyin.h"

#include "gbk.h"
#include "pinyin_gen/level2_initials.h"
#include "texts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kasvel {
namespace {

std::string hex(int code) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%04X", code);
  return buffer;
}

// The UTF-8 text of one two-byte GBK code.
std::string character_of(int code) {
  const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  return gbk_to_utf8(std::string_view(bytes, 2));
}

// Collects mismatches of an exhaustive sweep and reports the first few, so a
// broken table does not print thousands of lines.
class Mismatches {
 public:
  void check(int code, const std::string& got, const std::string& expected) {
    ++checked_;
    if (got == expected) return;
    if (lines_.size() < 20)
      lines_.push_back(hex(code) + " " + character_of(code) + ": got \"" + got +
                       "\", expected \"" + expected + "\"");
    ++count_;
  }
  int checked() const { return checked_; }
  std::string report() const {
    std::string text = std::to_string(count_) + " mismatches";
    for (const std::string& line : lines_) text += "\n  " + line;
    return text;
  }
  bool none() const { return count_ == 0; }

 private:
  int checked_ = 0;
  int count_ = 0;
  std::vector<std::string> lines_;
};

// Level 1 is in pinyin order: each letter owns one run of codes.
struct LetterRun {
  int first;
  int last;
  char letter;
};
const LetterRun kLevel1Runs[] = {
    {0xB0A1, 0xB0C4, 'a'}, {0xB0C5, 0xB2C0, 'b'}, {0xB2C1, 0xB4ED, 'c'},
    {0xB4EE, 0xB6E9, 'd'}, {0xB6EA, 0xB7A1, 'e'}, {0xB7A2, 0xB8C0, 'f'},
    {0xB8C1, 0xB9FD, 'g'}, {0xB9FE, 0xBBF6, 'h'}, {0xBBF7, 0xBFA5, 'j'},
    {0xBFA6, 0xC0AB, 'k'}, {0xC0AC, 0xC2E7, 'l'}, {0xC2E8, 0xC4C2, 'm'},
    {0xC4C3, 0xC5B5, 'n'}, {0xC5B6, 0xC5BD, 'o'}, {0xC5BE, 0xC6D9, 'p'},
    {0xC6DA, 0xC8BA, 'q'}, {0xC8BB, 0xC8F5, 'r'}, {0xC8F6, 0xCBF9, 's'},
    {0xCBFA, 0xCDD9, 't'}, {0xCDDA, 0xCEF3, 'w'}, {0xCEF4, 0xD1B8, 'x'},
    {0xD1B9, 0xD4D0, 'y'}, {0xD4D1, 0xD7F9, 'z'},
};

// Characters with several readings whose first reading starts with a letter
// other than that of their run.
struct Exception {
  const char* character;
  int code;
  char letter;
};
const Exception kLevel1Exceptions[] = {
    {"耙", 0xB0D2, 'p'}, {"辟", 0xB1D9, 'p'}, {"泊", 0xB2B4, 'p'}, {"颤", 0xB2FC, 'z'},
    {"匙", 0xB3D7, 's'}, {"幢", 0xB4B1, 'z'}, {"弹", 0xB5AF, 't'}, {"翟", 0xB5D4, 'z'},
    {"调", 0xB5F7, 't'}, {"囤", 0xB6DA, 't'}, {"脯", 0xB8AC, 'p'}, {"蛤", 0xB8F2, 'h'},
    {"夯", 0xBABB, 'b'}, {"槛", 0xBCF7, 'k'}, {"蕉", 0xBDB6, 'q'}, {"芥", 0xBDE6, 'g'},
    {"颈", 0xBEB1, 'g'}, {"咯", 0xBFA9, 'g'}, {"括", 0xC0A8, 'g'}, {"弄", 0xC5AA, 'l'},
    {"疟", 0xC5B1, 'y'}, {"曝", 0xC6D8, 'b'}, {"栖", 0xC6DC, 'x'}, {"嵌", 0xC7B6, 'k'},
    {"茄", 0xC7D1, 'j'}, {"厦", 0xCFC3, 's'}, {"纤", 0xCFCB, 'q'}, {"畜", 0xD0F3, 'c'},
    {"吁", 0xD3F5, 'x'}, {"曾", 0xD4F8, 'c'}, {"峙", 0xD6C5, 's'}, {"拽", 0xD7A7, 'y'},
};

// Radicals that GB 2312 lists among its level-2 characters, and 呒: no reading.
constexpr std::string_view kWithoutReading[] = {
    "丶", "匚", "刂", "冂", "亻", "勹", "亠", "冫", "冖", "讠", "卩", "阝", "廴",
    "凵", "艹", "廾", "扌", "呒", "彡", "犭", "夂", "饣", "忄", "丬", "氵", "宀",
    "辶", "彐", "屮", "纟", "攵", "灬", "礻", "肀", "钅", "疒", "衤", "虍",
};

TEST(PinyinInitials, EveryLevelOneCharacterTakesTheLetterOfItsRunOrItsException) {
  for (const Exception& e : kLevel1Exceptions) {
    SCOPED_TRACE(e.character);
    EXPECT_EQ(character_of(e.code), e.character);
  }
  Mismatches mismatches;
  for (int first = 0xB0; first <= 0xD7; ++first) {
    for (int second = 0xA1; second <= 0xFE; ++second) {
      const int code = first << 8 | second;
      std::string expected;  // 0xD7FA to 0xD7FE hold no character
      for (const LetterRun& run : kLevel1Runs)
        if (code >= run.first && code <= run.last) expected = std::string(1, run.letter);
      for (const Exception& e : kLevel1Exceptions)
        if (e.code == code) expected = std::string(1, e.letter);
      mismatches.check(code, pinyin_initials(character_of(code)), expected);
    }
  }
  EXPECT_EQ(mismatches.checked(), 40 * 94);
  EXPECT_TRUE(mismatches.none()) << mismatches.report();
}

TEST(PinyinInitials, EveryLevelTwoCharacterTakesTheGeneratedInitial) {
  using namespace pinyin_table;
  Mismatches mismatches;
  int without_reading = 0;
  for (int row = 0; row < kLevel2Rows; ++row) {
    for (int cell = 0; cell < kCellsPerRow; ++cell) {
      const int code = (kLevel2FirstByte + row) << 8 | (0xA1 + cell);
      const char letter = kLevel2Initials[row][cell];
      std::string expected;
      if (letter == '-') {
        ++without_reading;
      } else {
        // A pinyin syllable never begins with i, u or v.
        EXPECT_NE(std::string_view("abcdefghjklmnopqrstwxyz").find(letter),
                  std::string_view::npos)
            << hex(code) << " holds '" << letter << "'";
        expected = std::string(1, letter);
      }
      mismatches.check(code, pinyin_initials(character_of(code)), expected);
    }
  }
  EXPECT_EQ(mismatches.checked(), 32 * 94);
  EXPECT_TRUE(mismatches.none()) << mismatches.report();
  // Exactly the characters without a reading are empty cells.
  EXPECT_EQ(without_reading, static_cast<int>(std::size(kWithoutReading)));
  for (std::string_view radical : kWithoutReading) {
    SCOPED_TRACE(std::string(radical));
    const std::optional<std::string> gbk = utf8_to_gbk(radical);
    ASSERT_TRUE(gbk && gbk->size() == 2);
    EXPECT_GE(static_cast<unsigned char>((*gbk)[0]), 0xD8);
    EXPECT_EQ(pinyin_initials(radical), "");
  }
}

TEST(PinyinInitials, LevelTwoCharactersTakeTheirDictionaryReading) {
  struct Case {
    const char* character;
    const char* initial;  // of the reading in the comment
  };
  const Case kCases[] = {
      {"亍", "c"},  // chù, the first character of level 2
      {"鑫", "x"},  // xīn
      {"淼", "m"},  // miǎo
      {"琦", "q"},  // qí
      {"昊", "h"},  // hào
      {"珂", "k"},  // kē
      {"婷", "t"},  // tíng
      {"瑜", "y"},  // yú
      {"馨", "x"},  // xīn
      {"茗", "m"},  // míng
      {"蔻", "k"},  // kòu
      {"馄", "h"},  // hún
      {"饨", "t"},  // tún
      {"猕", "m"},  // mí
      {"槟", "b"},  // bīn
      {"鳕", "x"},  // xuě, in the last row
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.character);
    const std::optional<std::string> gbk = utf8_to_gbk(c.character);
    ASSERT_TRUE(gbk && gbk->size() == 2);
    ASSERT_GE(static_cast<unsigned char>((*gbk)[0]), 0xD8);  // really level 2
    EXPECT_EQ(pinyin_initials(c.character), c.initial);
  }
}

TEST(PinyinInitials, MixedNamesKeepAsciiFoldFullWidthAndDropTheRest) {
  struct Case {
    const char* name;
    const char* initials;
  };
  const Case kCases[] = {
      {"", ""},
      {"可口可乐", "kkkl"},
      {"矿泉水550ml", "kqs550ml"},
      {"重庆小面", "zqxm"},
      // Several readings: the one that orders the character in level 1.
      {"重长行乐还都会单朝藏省区", "zcxlhdhdccsq"},
      {"厦门咖啡", "smkf"},
      {"馄饨猕猴桃", "htmht"},
      // ASCII passes unchanged, case and punctuation included.
      {"A-B_c 1.5kg/'x'", "A-B_c 1.5kg/'x'"},
      // Full-width ASCII forms, the ideographic space, ～ and the stars fold.
      {"Ｃｏｌａ 可乐", "Cola kl"},
      {"ＡＢＣ！＠＃１２３", "ABC!@#123"},
      {"￥５．５", "$5.5"},
      {"　～☆★＇", " ~**'"},
      // Other GBK symbols, extension characters and radicals add nothing.
      {"堃A镕B①C", "ABC"},
      {"·—℃№", ""},
      {"丶A呒", "A"},
      // Characters GBK cannot hold and malformed UTF-8 add nothing either.
      {"😀可乐", "kl"},
      {"\xFF可\xE5乐", "kl"},
      // € is the single byte 0x80 in GBK: it drops alone, the 3 stays.
      {"可乐€3", "kl3"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pinyin_initials(c.name), c.initials);
  }
}

TEST(PinyinInitials, GivesThePinyinCodeOfTheNameBoxInUpperCase) {
  struct Case {
    const char* name;
    const char* code;
  };
  const Case kCases[] = {
      {"可口可乐", "KKKL"},
      {"矿泉水550ml", "KQS550ML"},
      {"重庆小面", "ZQXM"},
      {"Ｃｏｌａ 可乐", "COLA KL"},
      {"", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(to_upper_case(pinyin_initials(c.name)), c.code);
  }
}

TEST(IsGb2312Hanzi, CoversExactlyTheChineseCharacterArea) {
  struct Case {
    int first;
    int second;
    bool hanzi;
  };
  const Case kCases[] = {
      {0xB0, 0xA1, true},  {0xF7, 0xFE, true},  {0xD7, 0xFA, true},
      {0xD8, 0xA1, true},  {0xAF, 0xFE, false}, {0xF8, 0xA1, false},
      {0xB0, 0xA0, false}, {0xB0, 0xFF, false}, {0xE9, 0x46, false},
      {0xA3, 0xC1, false}, {0x41, 0xA1, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(hex(c.first << 8 | c.second));
    EXPECT_EQ(is_gb2312_hanzi(c.first, c.second), c.hanzi);
  }
}

}  // namespace
}  // namespace kasvel
