#include "numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

// A decimal number held exactly: ±digits × 10^exponent, the digits without
// leading or trailing zeros ("" for zero), so that their count is the count
// of significant digits.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

void normalise(Decimal& d) {
  const size_t lead = d.digits.find_first_not_of('0');
  if (lead == std::string::npos) {
    d = Decimal{};
    return;
  }
  d.digits.erase(0, lead);
  while (d.digits.back() == '0') {
    d.digits.pop_back();
    ++d.exponent;
  }
}

// The decimal of a text by the leading-number rule (zero for none).
Decimal decimal_of(std::string_view text) {
  bool has_digits = false;
  const std::string ascii = leading_number(text, &has_digits);
  Decimal d;
  if (!has_digits) return d;
  bool point = false;
  for (char c : ascii) {
    if (c == '-') d.negative = true;
    if (c == '.') point = true;
    if (c < '0' || c > '9') continue;
    d.digits += c;
    if (point) --d.exponent;
  }
  normalise(d);
  return d;
}

// Digit strings of the same length, a >= b.
std::string add_digits(const std::string& a, const std::string& b) {
  std::string out(a.size() + 1, '0');
  int carry = 0;
  for (size_t i = a.size(); i-- > 0;) {
    const int sum = (a[i] - '0') + (b[i] - '0') + carry;
    out[i + 1] = static_cast<char>('0' + sum % 10);
    carry = sum / 10;
  }
  out[0] = static_cast<char>('0' + carry);
  return out;
}

std::string subtract_digits(const std::string& a, const std::string& b) {
  std::string out(a.size(), '0');
  int borrow = 0;
  for (size_t i = a.size(); i-- > 0;) {
    int diff = (a[i] - '0') - (b[i] - '0') - borrow;
    borrow = diff < 0;
    if (borrow) diff += 10;
    out[i] = static_cast<char>('0' + diff);
  }
  return out;
}

Decimal add(Decimal a, Decimal b) {
  if (a.digits.empty()) return b;
  if (b.digits.empty()) return a;
  // Both at the lower exponent, the digit strings padded to one length.
  const int exponent = std::min(a.exponent, b.exponent);
  a.digits.append(static_cast<size_t>(a.exponent - exponent), '0');
  b.digits.append(static_cast<size_t>(b.exponent - exponent), '0');
  const size_t width = std::max(a.digits.size(), b.digits.size());
  a.digits.insert(0, width - a.digits.size(), '0');
  b.digits.insert(0, width - b.digits.size(), '0');
  if (a.digits < b.digits) std::swap(a, b);  // a has the larger magnitude
  Decimal sum;
  sum.negative = a.negative;
  sum.exponent = exponent;
  sum.digits = a.negative == b.negative ? add_digits(a.digits, b.digits)
                                        : subtract_digits(a.digits, b.digits);
  normalise(sum);
  return sum;
}

Decimal multiply(const Decimal& a, const Decimal& b) {
  Decimal product;
  if (a.digits.empty() || b.digits.empty()) return product;
  std::vector<int> columns(a.digits.size() + b.digits.size(), 0);
  for (size_t i = 0; i < a.digits.size(); ++i)
    for (size_t j = 0; j < b.digits.size(); ++j)
      columns[i + j + 1] += (a.digits[i] - '0') * (b.digits[j] - '0');
  for (size_t k = columns.size(); k-- > 1;) {
    columns[k - 1] += columns[k] / 10;
    columns[k] %= 10;
  }
  for (const int digit : columns) product.digits += static_cast<char>('0' + digit);
  product.negative = a.negative != b.negative;
  product.exponent = a.exponent + b.exponent;
  normalise(product);
  return product;
}

// Plain notation, as number_text writes.
std::string decimal_text(const Decimal& d) {
  if (d.digits.empty()) return "0";
  const long n = static_cast<long>(d.digits.size());
  std::string out;
  if (d.exponent >= 0)
    out = d.digits + std::string(static_cast<size_t>(d.exponent), '0');
  else if (-d.exponent < n)
    out = d.digits.substr(0, static_cast<size_t>(n + d.exponent)) + "." +
          d.digits.substr(static_cast<size_t>(n + d.exponent));
  else
    out = "0." + std::string(static_cast<size_t>(-d.exponent - n), '0') + d.digits;
  return d.negative ? "-" + out : out;
}

}  // namespace

bool number_fits_stored_text(std::string_view text) {
  return decimal_of(text).digits.size() <= static_cast<size_t>(kStoredDigits);
}

std::optional<std::string> exact_sum_text(std::string_view stored, double change) {
  if (!std::isfinite(change)) return std::nullopt;
  // The change as the number of at most 13 digits it stands for: its text
  // reads back as the change, but for what binary fractions leave over.
  const std::string change_text = number_text(change);
  if (std::fabs(text_to_number(change_text) - change) > std::fabs(change) * 1e-15)
    return std::nullopt;
  const Decimal before = decimal_of(stored);
  const Decimal delta = decimal_of(change_text);
  const Decimal sum = add(before, delta);
  if (sum.digits.size() > static_cast<size_t>(kStoredDigits)) return std::nullopt;
  return decimal_text(sum);
}

std::optional<std::string> exact_product_text(std::string_view a, std::string_view b) {
  const Decimal x = decimal_of(a), y = decimal_of(b);
  const size_t limit = static_cast<size_t>(kStoredDigits);
  if (x.digits.size() > limit || y.digits.size() > limit) return std::nullopt;
  const Decimal product = multiply(x, y);
  if (product.digits.size() > limit) return std::nullopt;
  return decimal_text(product);
}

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
