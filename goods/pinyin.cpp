#include "pinyin.h"

#include "pinyin_gen/level2_initials.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <array>
#include <memory>

namespace kasvel {
namespace {

constexpr int kFirstHanziByte = 0xB0;
constexpr int kSecondByteMin = 0xA1;
constexpr int kCellsPerRow = 94;
constexpr int kHanziCount = (0xF7 - 0xB0 + 1) * kCellsPerRow;  // 6768 cells

constexpr int code_of(int first, int second) { return first << 8 | second; }

// Level 1 is ordered by pinyin, so each letter owns one run of codes; the
// table gives the first code of each run (the last run ends at 0xD7F9).
struct LetterStart {
  int code;
  char letter;
};
constexpr LetterStart kLevel1Starts[] = {
    {0xB0A1, 'a'}, {0xB0C5, 'b'}, {0xB2C1, 'c'}, {0xB4EE, 'd'}, {0xB6EA, 'e'},
    {0xB7A2, 'f'}, {0xB8C1, 'g'}, {0xB9FE, 'h'}, {0xBBF7, 'j'}, {0xBFA6, 'k'},
    {0xC0AC, 'l'}, {0xC2E8, 'm'}, {0xC4C3, 'n'}, {0xC5B6, 'o'}, {0xC5BE, 'p'},
    {0xC6DA, 'q'}, {0xC8BB, 'r'}, {0xC8F6, 's'}, {0xCBFA, 't'}, {0xCDDA, 'w'},
    {0xCEF4, 'x'}, {0xD1B9, 'y'}, {0xD4D1, 'z'},
};
constexpr int kLevel1Last = 0xD7F9;  // 0xD7FA to 0xD7FE hold no character

// Characters with several readings whose place in the pinyin order comes from
// a reading other than the one a shopper says first; their code run would
// give the wrong letter.
constexpr LetterStart kLevel1Exceptions[] = {
    {0xB0D2, 'p'},  // 耙
    {0xB1D9, 'p'},  // 辟
    {0xB2B4, 'p'},  // 泊
    {0xB2FC, 'z'},  // 颤
    {0xB3D7, 's'},  // 匙
    {0xB4B1, 'z'},  // 幢
    {0xB5AF, 't'},  // 弹
    {0xB5D4, 'z'},  // 翟
    {0xB5F7, 't'},  // 调
    {0xB6DA, 't'},  // 囤
    {0xB8AC, 'p'},  // 脯
    {0xB8F2, 'h'},  // 蛤
    {0xBABB, 'b'},  // 夯
    {0xBCF7, 'k'},  // 槛
    {0xBDB6, 'q'},  // 蕉
    {0xBDE6, 'g'},  // 芥
    {0xBEB1, 'g'},  // 颈
    {0xBFA9, 'g'},  // 咯
    {0xC0A8, 'g'},  // 括
    {0xC5AA, 'l'},  // 弄
    {0xC5B1, 'y'},  // 疟
    {0xC6D8, 'b'},  // 曝
    {0xC6DC, 'x'},  // 栖
    {0xC7B6, 'k'},  // 嵌
    {0xC7D1, 'j'},  // 茄
    {0xCFC3, 's'},  // 厦
    {0xCFCB, 'q'},  // 纤
    {0xD0F3, 'c'},  // 畜
    {0xD3F5, 'x'},  // 吁
    {0xD4F8, 'c'},  // 曾
    {0xD6C5, 's'},  // 峙
    {0xD7A7, 'y'},  // 拽
};

using InitialTable = std::array<char, kHanziCount>;

int cell_index(int first, int second) {
  return (first - kFirstHanziByte) * kCellsPerRow + (second - kSecondByteMin);
}

// One direct table of every cell of the Chinese-character area, so that each
// character of a name is a single look-up (the name is converted again on
// every keystroke). 0 marks a cell without a letter.
InitialTable build_table() {
  InitialTable table{};
  for (int first = kFirstHanziByte; first <= 0xD7; ++first) {
    for (int second = kSecondByteMin; second <= 0xFE; ++second) {
      const int code = code_of(first, second);
      if (code > kLevel1Last) continue;
      char letter = 0;
      for (const LetterStart& start : kLevel1Starts)
        if (start.code <= code) letter = start.letter;
      table[cell_index(first, second)] = letter;
    }
  }
  for (const LetterStart& exception : kLevel1Exceptions)
    table[cell_index(exception.code >> 8, exception.code & 0xFF)] = exception.letter;

  for (int row = 0; row < pinyin_table::kLevel2Rows; ++row) {
    for (int cell = 0; cell < pinyin_table::kCellsPerRow; ++cell) {
      const char letter = pinyin_table::kLevel2Initials[row][cell];
      table[cell_index(pinyin_table::kLevel2FirstByte + row, kSecondByteMin + cell)] =
          (letter >= 'a' && letter <= 'z') ? letter : 0;
    }
  }
  return table;
}

const InitialTable& initial_table() {
  static const InitialTable table = build_table();
  return table;
}

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

// ICU converters are not thread-safe: one per thread. It stops on characters
// GBK cannot hold instead of turning them into "?".
UConverter* gbk_converter() {
  thread_local std::unique_ptr<UConverter, ConverterCloser> converter([] {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open("GBK", &status);
    if (U_FAILURE(status)) return static_cast<UConverter*>(nullptr);
    ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr,
                          nullptr, &status);
    return c;
  }());
  return converter.get();
}

// The GBK bytes of one code point: empty when GBK cannot hold it.
std::string gbk_of(UChar32 code_point) {
  UConverter* converter = gbk_converter();
  if (!converter) return {};
  UChar units[2];
  int32_t length = 0;
  UBool error = false;
  U16_APPEND(units, length, 2, code_point, error);
  if (error) return {};
  char bytes[8];
  UErrorCode status = U_ZERO_ERROR;
  ucnv_resetFromUnicode(converter);
  const int32_t n = ucnv_fromUChars(converter, bytes, sizeof bytes, units, length, &status);
  if (U_FAILURE(status)) return {};
  return std::string(bytes, n);
}

// Full-width forms typed with a Chinese input method count as the ASCII
// characters they stand for; 0 for every other two-byte character.
char folded_to_ascii(unsigned char first, unsigned char second) {
  if (first == 0xA3 && second >= 0xA1 && second <= 0xFE)
    return static_cast<char>(second & 0x7F);  // row A3 mirrors ASCII 0x21-0x7E
  if (first == 0xA1) {
    switch (second) {
      case 0xA1: return ' ';  // ideographic space
      case 0xAB: return '~';  // full-width tilde
      case 0xEE:              // ☆
      case 0xEF: return '*';  // ★
    }
  }
  return 0;
}

}  // namespace

bool is_gb2312_hanzi(unsigned char first, unsigned char second) {
  return first >= 0xB0 && first <= 0xF7 && second >= 0xA1 && second <= 0xFE;
}

std::string pinyin_initials(std::string_view name) {
  const InitialTable& table = initial_table();
  std::string result;
  const auto* text = reinterpret_cast<const uint8_t*>(name.data());
  const int32_t size = static_cast<int32_t>(name.size());
  int32_t at = 0;
  // Character by character rather than byte by byte over the whole GBK text:
  // a character GBK cannot hold, or one it writes as the single byte 0x80 (€),
  // then drops alone instead of swallowing the byte of the next character.
  while (at < size) {
    UChar32 code_point = 0;
    U8_NEXT(text, at, size, code_point);
    if (code_point < 0) continue;  // malformed UTF-8
    if (code_point < 0x80) {
      result += static_cast<char>(code_point);
      continue;
    }
    const std::string gbk = gbk_of(code_point);
    if (gbk.size() != 2) continue;
    const auto first = static_cast<unsigned char>(gbk[0]);
    const auto second = static_cast<unsigned char>(gbk[1]);
    if (const char ascii = folded_to_ascii(first, second)) {
      result += ascii;
    } else if (is_gb2312_hanzi(first, second)) {
      if (const char letter = table[cell_index(first, second)]) result += letter;
    }
  }
  return result;
}

}  // namespace kasvel
