/*
 * Implements the 1-based byte-position searches and the random text helpers. find_text is the
 * core: it skips UTF-8 continuation bytes and compares through matches_at, whose case folding
 * covers ASCII letters only. text_between, text_before and text_after_last turn its positions into
 * substrings. random_digits and random_letters draw each character through random_int, which takes
 * its raw value from a generator kept per thread.
 */
#include "texts.h"

#include <random>

namespace kasvel {
namespace {

char fold(char c, bool case_insensitive) {
  if (case_insensitive && c >= 'a' && c <= 'z')
    return static_cast<char>(c - 'a' + 'A');
  return c;
}

bool is_continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool matches_at(std::string_view text, size_t pos, std::string_view marker,
                bool ci) {
  // A marker that would run past the end cannot match, so the comparison below never reads beyond
  // the text.
  if (pos + marker.size() > text.size()) return false;
  for (size_t i = 0; i < marker.size(); ++i)
    if (fold(text[pos + i], ci) != fold(marker[i], ci)) return false;
  return true;
}

std::string replace_quote_marker(std::string_view marker) {
  constexpr std::string_view kQuote = "#引号";
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t hit = marker.find(kQuote, pos);
    if (hit == std::string_view::npos) break;
    out.append(marker.substr(pos, hit - pos));
    out += '"';
    pos = hit + kQuote.size();
  }
  // Whatever follows the last marker is appended, so a text without the marker comes back
  // unchanged.
  out.append(marker.substr(pos));
  return out;
}

// The formula wants a fast-changing counter, but the cycle counter read in a
// tight loop advances by a fixed step: five digits in a row came out as
// "86420", so two tills numbering orders in the same second would often
// collide. A seeded generator per thread gives T instead.
std::uint32_t counter_value() {
  thread_local std::mt19937 generator(std::random_device{}());
  return static_cast<std::uint32_t>(generator());
}

}  // namespace

long find_text(std::string_view text, std::string_view marker, long from,
               bool case_insensitive) {
  if (from < 1) from = 1;
  // A start past the end gives -1, even for an empty marker.
  if (text.empty() || static_cast<size_t>(from) > text.size()) return -1;
  if (marker.empty()) return from;
  for (size_t pos = static_cast<size_t>(from) - 1; pos < text.size(); ++pos) {
    if (is_continuation(text[pos])) continue;
    if (matches_at(text, pos, marker, case_insensitive))
      return static_cast<long>(pos) + 1;
  }
  return -1;
}

std::string text_between(std::string_view text, std::string_view start_marker,
                         std::string_view end_marker, long from,
                         bool case_insensitive) {
  std::string start = replace_quote_marker(start_marker);
  std::string end = replace_quote_marker(end_marker);
  long p = find_text(text, start, from < 2 ? 1 : from, case_insensitive);
  if (p < 0) return {};
  // Worked through: in "a[xy]b" with markers "[" and "]", the start marker is found at 2, so p
  // becomes 3. The end marker is found at 5, and the substring from index 2 of length 2 is "xy".
  p += static_cast<long>(start.size());
  long q = find_text(text, end, p, case_insensitive);
  if (q < 0) return {};
  return std::string(text.substr(static_cast<size_t>(p) - 1,
                                 static_cast<size_t>(q - p)));
}

std::string text_before(std::string_view text, std::string_view marker,
                        long from, bool case_insensitive) {
  long p = find_text(text, marker, from, case_insensitive);
  if (p < 0) return {};
  return std::string(text.substr(0, static_cast<size_t>(p) - 1));
}

std::string text_after_last(std::string_view text, std::string_view marker,
                            bool case_insensitive) {
  long last = -1;
  for (long p = find_text(text, marker, 1, case_insensitive); p >= 0;
       p = find_text(text, marker, p + 1, case_insensitive))
    last = p;
  if (last < 0) return {};
  // For "a/b/c" and "/", last is 4, and the result starts at index 4: "c".
  return std::string(text.substr(static_cast<size_t>(last) - 1 + marker.size()));
}

std::string to_upper_case(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

int random_int(int a, int b) {
  std::uint32_t r = counter_value() * 23u + 7u;
  std::uint32_t span = static_cast<std::uint32_t>(b - a) + 1u;
  if (span == 0) return a + static_cast<int>(r);
  return a + static_cast<int>(r % span);
}

std::string random_digits(int n, int mode) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    int digit;
    // Mode 0 maps 1..10 to 0..9; mode 1 maps 1..5 to 1, 3, 5, 7, 9; any other mode maps it to 0,
    // 2, 4, 6, 8.
    if (mode == 0) digit = random_int(1, 10) - 1;
    else if (mode == 1) digit = 2 * random_int(1, 5) - 1;
    else digit = 2 * random_int(1, 5) - 2;
    out += static_cast<char>('0' + digit);
  }
  return out;
}

std::string random_letters(int n, int mode) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    // In mixed mode, one extra draw picks the case of each letter. The codes 97-122 and 65-90 are
    // ASCII a-z and A-Z.
    const bool lower = mode == 0 || (mode != 1 && random_int(1, 2) == 1);
    out += static_cast<char>(lower ? random_int(97, 122) : random_int(65, 90));
  }
  return out;
}

}  // namespace kasvel
