/*
 * Tests the number and date text helpers. Reading a number from text accepts full-width digits,
 * signs and points and a leading ideographic space, but never exponents or hex. Numbers are
 * written with at most thirteen significant digits and no exponent. Stored numbers and sums are
 * taken only when thirteen digits hold them exactly, and anything else is refused. Halves round
 * away from zero, and date texts are built in fixed padded and unpadded forms.
 */
#include "clock.h"
#include "numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

namespace kasvel {
namespace {

TEST(TextToNumber, ReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double value;
  };
  // "1e3" gives 1 and "0x10" gives 0: only the digits, sign and point before the first other
  // character are read.
  const Case kCases[] = {
      {"12.5", 12.5},       {"  7", 7},          {"12abc", 12},
      {"abc", 0},           {"", 0},             {"-", 0},
      {".", 0},             {"+", 0},            {"-3", -3},
      {"+4.", 4},           {"-.5", -0.5},       {"1.2.3", 1.2},
      {"1e3", 1},           {"0x10", 0},         {"１２.５", 12.5},
      {"－５", -5},         {"０．８", 0.8},     {"＋３", 3},
      {"\xE3\x80\x80" "9", 9},  // after an ideographic space
      {"12 34", 12},        {"-0", 0},           {"5元", 5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(text_to_number(c.text), c.value);
  }
  // "-0" reads as a positive zero, not a negative one.
  EXPECT_FALSE(std::signbit(text_to_number("-0")));
  EXPECT_TRUE(text_has_number("０"));
  // A sign and a point with no digit after them hold no number.
  EXPECT_FALSE(text_has_number("-."));
  EXPECT_FALSE(text_has_number("abc"));
}

TEST(TextIsNumber, TakesOnlyAWholeNumber) {
  struct Case {
    const char* text;
    bool whole;
  };
  // Spaces around the number are allowed but not between digits, and a trailing unit such as in
  // "5元" makes the text not a number.
  const Case kCases[] = {
      {"50", true},    {" -0.5 ", true}, {"５０", true},   {"+4.", true},  {".5", true},
      {"", false},     {"abc", false},   {"12abc", false}, {"1.2.3", false}, {"-", false},
      {".", false},    {"1 2", false},   {"5元", false},   {"1e3", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text_is_number(c.text), c.whole);
  }
}

TEST(NumberText, WritesThirteenDigitsWithoutExponent) {
  struct Case {
    double value;
    const char* text;
  };
  // 0.1 * 3 is a little above 0.3 in binary, and thirteen significant digits write it as "0.3".
  // 1234567890123456 has sixteen digits, so its last three are written as zeros, and 1e15 is
  // written out in full.
  const Case kCases[] = {
      {0.1 * 3, "0.3"},
      {2.5 * 0.8 * 3, "6"},
      {18.905, "18.905"},
      {0.00001, "0.00001"},
      {-0.00001234, "-0.00001234"},
      {1e15, "1000000000000000"},
      {1234567890123456.0, "1234567890123000"},
      {-0.0, "0"},
      {0.0, "0"},
      {-12.5, "-12.5"},
      {100, "100"},
      {1.0 / 3, "0.3333333333333"},
      {62.5, "62.5"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(number_text(c.value), c.text);
  }
}

TEST(StoredNumbers, OnlyWhatTheStoredTextHoldsExactlyIsTaken) {
  struct Case {
    const char* text;
    bool fits;
  };
  // Only significant digits count: "1234567.890123" has 13 and fits, "1234567.8901234" has 14 and
  // does not. Leading and trailing zeros do not count, so "12300000000000000000" fits. Text
  // without a number fits.
  const Case kCases[] = {
      {"9999999999999", true},         {"99999999999999999999", false},
      {"-0.000000000001234", true},    {"1234567.890123", true},
      {"1234567.8901234", false},      {"12300000000000000000", true},
      {"0012.5000", true},             {"abc", true},
      {"１２３４５６７８９０１２３４", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(number_fits_stored_text(c.text), c.fits);
  }
}

TEST(StoredNumbers, SumsAreExactOrRefused) {
  struct Case {
    const char* stored;
    double change;
    const char* sum;  // nullptr: refused
  };
  // "1000000000000" + 0.0001 would need 17 significant digits, and "9999999999999" + 0.5 would
  // need 14, so both are refused. Adding 1 instead gives 10000000000000, one significant digit.
  // Stored text without a number starts from 0, and "12abc" starts from its leading 12.
  const Case kCases[] = {
      {"-50", 1e20, nullptr},  // counted from "99999999999999999999"
      {"-50", 100, "50"},
      {"0.1", 0.2, "0.3"},
      {"0.3", -0.1, "0.2"},
      {"1234567.1", -1234567, "0.1"},  // binary arithmetic would leave 0.10000000009313
      {"1000000000000", 0.0001, nullptr},  // too small to show in 13 digits
      {"9999999999999", 0.5, nullptr},
      {"9999999999999", 1, "10000000000000"},
      {"0.5", 9999999999999.0, nullptr},
      {"abc", 12.5, "12.5"},
      {"", -3, "-3"},
      {"12abc", 0.5, "12.5"},
      {"100.123456789012345", 1, nullptr},  // more digits stored than we write
      {"5", 1.0 / 3, nullptr},              // no number of 13 digits
      {"5", -5, "0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.stored) + " + " + number_text(c.change));
    const std::optional<std::string> sum = exact_sum_text(c.stored, c.change);
    // The streamed *sum is only evaluated when the check fails, that is, when a sum was given.
    if (c.sum)
      EXPECT_EQ(sum, std::optional<std::string>(c.sum));
    else
      EXPECT_FALSE(sum) << *sum;
  }
}

TEST(RoundHalfAway, RoundsHalvesAwayFromZero) {
  struct Case {
    double value;
    int decimals;
    double expected;
  };
  // 2.675 and 1.005 are stored in binary just below their halves, yet they still round up.
  const Case kCases[] = {
      {0.5, 0, 1},       {-0.5, 0, -1},      {1.5, 0, 2},     {2.5, 0, 3},
      {12.49, 0, 12},    {-12.5, 0, -13},    {12.5, 0, 13},   {0.49999, 0, 0},
      {2.675, 2, 2.68},  {1.005, 2, 1.01},   {-2.675, 2, -2.68},
      {0.3 * 3, 1, 0.9}, {0.0, 0, 0},        {123.456, 1, 123.5},
      {0.04, 1, 0},      {99.95, 1, 100},    {7, 2, 7},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.value) + " @" + std::to_string(c.decimals));
    EXPECT_DOUBLE_EQ(round_half_away(c.value, c.decimals), c.expected);
  }
  // Whatever sign the zero from rounding -0.4 has, it is written as "0".
  EXPECT_EQ(number_text(round_half_away(-0.4)), "0");
}

TEST(DateTexts, NowAndTodayArePadded) {
  // Month, day, hour, minute and second are each padded to two digits.
  DateTime t{2016, 8, 11, 6, 20, 30};
  EXPECT_EQ(now_text(t), "2016-08-11 06:20:30");
  EXPECT_EQ(today_text(t), "2016-08-11");
  EXPECT_EQ(now_text({2026, 12, 31, 23, 59, 59}), "2026-12-31 23:59:59");
}

TEST(DateTexts, LongDateTimeLeavesOutZeroParts) {
  struct Case {
    DateTime t;
    const char* text;
  };
  // A zero part is left out only when every part after it is zero too, so 6:00:05 keeps "0分".
  const Case kCases[] = {
      {{2016, 8, 11, 6, 20, 30}, "2016年8月11日6时20分30秒"},
      {{2016, 8, 11, 6, 20, 0}, "2016年8月11日6时20分"},
      {{2016, 8, 11, 6, 0, 0}, "2016年8月11日6时"},
      {{2016, 8, 11, 6, 0, 5}, "2016年8月11日6时0分5秒"},
      {{2016, 8, 11, 0, 0, 0}, "2016年8月11日"},
      {{2016, 1, 1, 0, 0, 1}, "2016年1月1日0时0分1秒"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(long_date_time_text(c.t), c.text);
  }
  EXPECT_EQ(reminder_date_text(2017, 1, 5), "2017年1月5日");
}

TEST(DateTexts, DocumentNumberIsTimeWithoutZerosAndFiveDigits) {
  struct Case {
    DateTime t;
    const char* prefix;
  };
  // The prefix is year, month, day, hour, minute and second without padding, so midnight on 1
  // January gives "2016" "1" "1" "0" "0" "0". The five digits after it are not fixed, so only
  // their form is checked.
  const Case kCases[] = {
      {{2016, 8, 11, 6, 20, 30}, "201681162030"},
      {{2016, 12, 31, 23, 59, 59}, "20161231235959"},
      {{2016, 1, 1, 0, 0, 0}, "201611000"},
  };
  for (const Case& c : kCases) {
    std::string number = document_number(c.t);
    SCOPED_TRACE(number);
    // The length is asserted first so that the substr calls below cut at the right place.
    ASSERT_EQ(number.size(), std::string(c.prefix).size() + 5);
    EXPECT_EQ(number.substr(0, number.size() - 5), c.prefix);
    EXPECT_TRUE(std::regex_match(number.substr(number.size() - 5),
                                 std::regex("[0-9]{5}")));
  }
}

}  // namespace
}  // namespace kasvel
