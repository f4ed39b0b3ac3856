// Build-time generator of the level-2 pinyin table (see level2_initials.h).
//
// Usage: pinyin_gen OUTPUT.cpp
//
// ICU's "Han-Latin" transliterator serves as the dictionary: it gives the
// common Hanyu Pinyin reading of a character first. The radicals that GB 2312
// lists among its characters (and 呒) are not words and get no reading, even
// though the dictionary offers one. The generator refuses to write a table with
// a gap or a letter no pinyin syllable starts with, so a changed dictionary
// fails the build instead of silently losing initials.

#include "level2_initials.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/translit.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace {

using kasvel::pinyin_table::kCellsPerRow;
using kasvel::pinyin_table::kLevel2FirstByte;
using kasvel::pinyin_table::kLevel2Rows;

// Characters of level 2 that have no reading of their own.
constexpr const char* kWithoutReading =
    "丶匚刂冂亻勹亠冫冖讠卩阝廴凵艹廾扌呒彡犭夂饣忄丬氵宀辶彐屮纟攵灬礻肀钅疒衤虍";
constexpr std::size_t kWithoutReadingCount = 38;

// Every pinyin syllable begins with one of these letters (never i, u or v).
constexpr std::string_view kInitialLetters = "abcdefghjklmnopqrstwxyz";

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

int fail(const std::string& message) {
  std::cerr << "pinyin_gen: " << message << "\n";
  return 1;
}

std::string hex_code(int first, int second) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02X%02X", first, second);
  return buffer;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return fail("usage: pinyin_gen OUTPUT.cpp");
  const std::string output = argv[1];

  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> gbk(ucnv_open("GBK", &status));
  if (U_FAILURE(status)) return fail("no GBK converter in ICU");
  ucnv_setToUCallBack(gbk.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr,
                      nullptr, &status);
  ucnv_setFromUCallBack(gbk.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr,
                        nullptr, &status);
  // Creating the transliterator loads its rules (tens of milliseconds): once.
  std::unique_ptr<icu::Transliterator> han_latin(
      icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, status));
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status) || !han_latin || !nfd)
    return fail(std::string("ICU has no Han-Latin transliterator: ") +
                u_errorName(status));

  std::set<int> without_reading;  // codes as first * 256 + second
  const icu::UnicodeString radicals = icu::UnicodeString::fromUTF8(kWithoutReading);
  for (int32_t i = 0; i < radicals.length(); ++i) {
    char bytes[4];
    status = U_ZERO_ERROR;
    const int32_t n =
        ucnv_fromUChars(gbk.get(), bytes, sizeof bytes, radicals.getBuffer() + i, 1, &status);
    const int first = static_cast<unsigned char>(bytes[0]);
    if (U_FAILURE(status) || n != 2 || first < kLevel2FirstByte ||
        first >= kLevel2FirstByte + kLevel2Rows)
      return fail("a character without reading is not a level-2 character");
    without_reading.insert(first * 256 + static_cast<unsigned char>(bytes[1]));
  }
  if (without_reading.size() != kWithoutReadingCount)
    return fail("the list of characters without reading is incomplete");

  std::string table;
  for (int row = 0; row < kLevel2Rows; ++row) {
    const int first = kLevel2FirstByte + row;
    char label[16];
    std::snprintf(label, sizeof label, "    /* %02X */ \"", first);
    table += label;
    for (int cell = 0; cell < kCellsPerRow; ++cell) {
      const int second = 0xA1 + cell;
      if (without_reading.count(first * 256 + second)) {
        table += '-';
        continue;
      }
      const char bytes[2] = {static_cast<char>(first), static_cast<char>(second)};
      UChar unit[4];
      status = U_ZERO_ERROR;
      const int32_t n = ucnv_toUChars(gbk.get(), unit, 4, bytes, 2, &status);
      if (U_FAILURE(status) || n != 1)
        return fail("GBK code " + hex_code(first, second) + " holds no character");
      icu::UnicodeString reading(unit[0]);
      han_latin->transliterate(reading);
      // Tone marks decompose off the letter: "ā" -> "a" + U+0304, "ń" -> "n" + U+0301.
      const icu::UnicodeString plain = nfd->normalize(reading, status);
      const UChar letter = plain.isEmpty() ? 0 : u_tolower(plain[0]);
      if (U_FAILURE(status) || letter > 0x7F ||
          kInitialLetters.find(static_cast<char>(letter)) == std::string_view::npos) {
        std::string text;
        reading.toUTF8String(text);
        return fail("no pinyin reading for GBK code " + hex_code(first, second) +
                    " (dictionary gives \"" + text + "\")");
      }
      table += static_cast<char>(letter);
    }
    table += "\",\n";
  }

  const std::string temporary = output + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << "// Generated by pinyin_gen at build time; do not edit.\n"
           "#include \"pinyin_gen/level2_initials.h\"\n\n"
           "namespace kasvel::pinyin_table {\n\n"
           "const char kLevel2Initials[kLevel2Rows][kCellsPerRow + 1] = {\n"
        << table
        << "};\n\n"
           "}  // namespace kasvel::pinyin_table\n";
    if (!out) return fail("cannot write " + temporary);
  }
  if (std::rename(temporary.c_str(), output.c_str()) != 0)
    return fail("cannot rename " + temporary + " to " + output);
  return 0;
}
