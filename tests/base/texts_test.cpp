/*
 * Checks the text helpers against fixed cases: cutting text between, before and after markers,
 * searching by byte position without matching inside a multibyte UTF-8 character, upper-casing
 * only ASCII letters, and bounded random numbers and digit strings. The table-driven tests run
 * each case under SCOPED_TRACE, so a failure names its input.
 */
#include "texts.h"

#include <gtest/gtest.h>

#include <set>

namespace kasvel {
namespace {

TEST(TextBetween, CutsBetweenMarkers) {
  struct Case {
    const char* text;
    const char* start;
    const char* end;
    long from;
    const char* expected;
  };
  const Case kCases[] = {
      {"在线公告：【abc】-x", "在线公告：【", "】-", 0, "abc"},
      {"在线公告：【abc】x", "在线公告：【", "】-", 0, ""},
      {"say \"hello\" now", "#引号", "#引号", 0, "hello"},
      {"]x[a]b", "[", "]", 0, "a"},           // end marker before the start
      {"[]", "[", "]", 0, ""},                 // end follows at once
      {"no markers", "<", ">", 0, ""},
      {"<a><b>", "<", ">", 2, "b"},            // searched from position 2
      {"<a><b>", "<", ">", 1, "a"},
      {"当前服务器版本：2.1.3.3-", "当前服务器版本：", "-", 0, "2.1.3.3"},
      {"ABCxyzDEF", "abc", "def", 0, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text_between(c.text, c.start, c.end, c.from), c.expected);
  }
  // With the fifth argument true the markers match regardless of case; the same input without it
  // gives "", as the table's last row shows.
  EXPECT_EQ(text_between("ABCxyzDEF", "abc", "def", 0, true), "xyz");
}

TEST(TextBefore, TakesTheTextBeforeTheMarker) {
  EXPECT_EQ(text_before("abc#*#def", "#*#"), "abc");
  EXPECT_EQ(text_before("abc#*#def", "@"), "");
  EXPECT_EQ(text_before("#*#def", "#*#"), "");
  // Counted from the beginning, not from the start position.
  EXPECT_EQ(text_before("a,b,c", ",", 3), "a,b");
  // The trailing true lets "x" match the "X" at position 1, so only "a" comes before it.
  EXPECT_EQ(text_before("aXbx", "x", 1, true), "a");
}

TEST(TextAfterLast, TakesTheTextAfterTheLastMarker) {
  EXPECT_EQ(text_after_last("a/b/c", "/"), "c");
  EXPECT_EQ(text_after_last("a/b/", "/"), "");
  EXPECT_EQ(text_after_last("abc", "/"), "");
  EXPECT_EQ(text_after_last("图片/商品/可乐.jpg", "/"), "可乐.jpg");
  EXPECT_EQ(text_after_last("aXbxc", "X", true), "c");
}

TEST(FindText, NeverMatchesInsideACharacterAndHandlesEmptyMarkers) {
  // Results are 1-based byte positions: "可" takes three UTF-8 bytes, so "乐" starts at 4; an empty
  // marker gives 1 in a non-empty text.
  EXPECT_EQ(find_text("abc", ""), 1);
  EXPECT_EQ(find_text("", ""), -1);
  EXPECT_EQ(find_text("", "a"), -1);
  EXPECT_EQ(find_text("abc", "c", 4), -1);
  EXPECT_EQ(find_text("可乐", "乐"), 4);
  // "\x90" alone is the tail of several characters; it must not match there.
  EXPECT_EQ(find_text("可乐", "\x90"), -1);
}

TEST(ToUpperCase, ChangesOnlyAsciiLetters) {
  EXPECT_EQ(to_upper_case("abc可乐xyz1"), "ABC可乐XYZ1");
  // Full-width letters are not ASCII and stay as they are.
  EXPECT_EQ(to_upper_case("ｃｏｌａ"), "ｃｏｌａ");
}

TEST(Random, StaysWithinBoundsAndModes) {
  // A count of zero or below yields an empty string rather than failing.
  EXPECT_EQ(random_digits(0, 0), "");
  EXPECT_EQ(random_digits(-3, 0), "");
  for (int i = 0; i < 200; ++i) EXPECT_EQ(random_int(1, 1), 1);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = random_int(97, 122);
    ASSERT_GE(v, 97);
    ASSERT_LE(v, 122);
    seen.insert(v);
  }
  // More than 10 of the 26 possible values in 2000 draws shows the results spread over the range.
  EXPECT_GT(seen.size(), 10u);
  struct Case {
    int mode;
    const char* allowed;
  };
  // Mode 1 gives odd digits and mode 2 even ones; an unlisted mode such as 7 gives even digits
  // like mode 2.
  const Case kCases[] = {{0, "0123456789"}, {1, "13579"}, {2, "02468"}, {7, "02468"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mode);
    for (int i = 0; i < 50; ++i) {
      std::string digits = random_digits(5, c.mode);
      ASSERT_EQ(digits.size(), 5u);
      EXPECT_EQ(digits.find_first_not_of(c.allowed), std::string::npos) << digits;
    }
  }
}

}  // namespace
}  // namespace kasvel
