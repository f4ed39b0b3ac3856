#include "numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kasvel {
namespace {

// Maps a full-width digit, sign or point (U+FF0B, U+FF0D, U+FF0E, U+FF10 to
// U+FF19, three UTF-8 bytes EF BC xx) to its ASCII form.
bool full_width_ascii(std::string_view text, size_t pos, char* out) {
  if (pos + 3 > text.size()) return false;
  auto b0 = static_cast<unsigned char>(text[pos]);
  auto b1 = static_cast<unsigned char>(text[pos + 1]);
  auto b2 = static_cast<unsigned char>(text[pos + 2]);
  if (b0 != 0xEF || b1 != 0xBC) return false;
  if (b2 == 0x8B) *out = '+';
  else if (b2 == 0x8D) *out = '-';
  else if (b2 == 0x8E) *out = '.';
  else if (b2 >= 0x90 && b2 <= 0x99) *out = static_cast<char>('0' + b2 - 0x90);
  else return false;
  return true;
}

bool is_leading_blank(std::string_view text, size_t pos, size_t* width) {
  char c = text[pos];
  if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
    *width = 1;
    return true;
  }
  // Ideographic space U+3000 (E3 80 80), typed by Chinese input methods.
  if (text.substr(pos, 3) == "\xE3\x80\x80") {
    *width = 3;
    return true;
  }
  return false;
}

// The ASCII form of the leading number, e.g. "-12.5" (possibly "", "-", ".");
// `end` receives the position just after it.
std::string leading_number(std::string_view text, bool* has_digits, size_t* end = nullptr) {
  size_t pos = 0, width = 0;
  while (pos < text.size() && is_leading_blank(text, pos, &width)) pos += width;

  std::string ascii;
  bool seen_point = false;
  *has_digits = false;
  while (pos < text.size()) {
    char c = text[pos];
    size_t step = 1;
    char mapped;
    if (full_width_ascii(text, pos, &mapped)) {
      c = mapped;
      step = 3;
    }
    if ((c == '+' || c == '-') && ascii.empty()) {
      ascii += c;
    } else if (c >= '0' && c <= '9') {
      ascii += c;
      *has_digits = true;
    } else if (c == '.' && !seen_point) {
      ascii += c;
      seen_point = true;
    } else {
      break;
    }
    pos += step;
  }
  if (end) *end = pos;
  return ascii;
}

}  // namespace

double text_to_number(std::string_view text) {
  bool has_digits = false;
  std::string ascii = leading_number(text, &has_digits);
  if (!has_digits) return 0.0;
  double value = std::strtod(ascii.c_str(), nullptr);
  return value == 0.0 ? 0.0 : value;  // no negative zero
}

bool text_has_number(std::string_view text) {
  bool has_digits = false;
  leading_number(text, &has_digits);
  return has_digits;
}

bool text_is_number(std::string_view text) {
  bool has_digits = false;
  size_t pos = 0, width = 0;
  leading_number(text, &has_digits, &pos);
  if (!has_digits) return false;
  while (pos < text.size() && is_leading_blank(text, pos, &width)) pos += width;
  return pos == text.size();
}

std::string number_text(double value) {
  if (!std::isfinite(value) || value == 0.0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.13g", value);
  std::string text(buf);
  if (text.find('e') == std::string::npos) return text;

  // Exponent form: rebuild the same 13 significant digits in plain notation.
  std::snprintf(buf, sizeof buf, "%.12e", value);
  std::string mantissa(buf);
  size_t e = mantissa.find('e');
  int exponent = std::atoi(mantissa.c_str() + e + 1);
  bool negative = mantissa[0] == '-';
  std::string digits;
  for (size_t i = negative ? 1 : 0; i < e; ++i)
    if (mantissa[i] != '.') digits += mantissa[i];
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out;
  if (exponent < 0) {
    out = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else if (static_cast<size_t>(exponent) + 1 >= digits.size()) {
    out = digits + std::string(exponent + 1 - digits.size(), '0');
  } else {
    out = digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
  }
  return negative ? "-" + out : out;
}

double round_half_away(double value, int decimals) {
  if (!std::isfinite(value) || value == 0.0) return 0.0;
  // Fifteen significant digits: every double prints back as the decimal the
  // user meant, so 2.675 is judged as 2.675 and not as 2.67499999...
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
  std::string text(buf);
  size_t e = text.find('e');
  int exponent = std::atoi(text.c_str() + e + 1);
  std::string digits;
  for (size_t i = 0; i < e; ++i)
    if (text[i] != '.') digits += text[i];

  // Digit i has the weight 10^(exponent - i); keep those down to 10^-decimals.
  long kept = static_cast<long>(exponent) + decimals + 1;
  if (kept >= static_cast<long>(digits.size())) return value;
  if (kept < 0) return 0.0;
  double whole = 0.0;
  for (long i = 0; i < kept; ++i) whole = whole * 10 + (digits[i] - '0');
  if (digits[kept] >= '5') whole += 1;
  int scale = exponent - static_cast<int>(kept) + 1;  // equals -decimals
  double result = scale >= 0 ? whole * std::pow(10.0, scale)
                             : whole / std::pow(10.0, -scale);
  if (result == 0.0) return 0.0;
  return value < 0 ? -result : result;
}

}  // namespace kasvel
