#pragma once
// Small text and random routines shared by many windows. Texts are UTF-8;
// positions are 1-based byte positions, and a marker never matches inside a
// multi-byte character.

#include <cstdint>
#include <string>
#include <string_view>

namespace kasvel {

// Position of the first occurrence of `marker` at or after `from` (1-based;
// below 1 counts as 1), or -1. An empty marker is found at the start position
// of a non-empty text and nowhere in an empty one.
long find_text(std::string_view text, std::string_view marker, long from = 1,
               bool case_insensitive = false);

// The text between the two markers, the start marker searched from `from`
// (below 2 searches from the beginning); empty when either is missing. The
// marker text "#引号" stands for a double quote.
std::string text_between(std::string_view text, std::string_view start_marker,
                         std::string_view end_marker, long from = 0,
                         bool case_insensitive = false);

// Everything before the first occurrence of `marker` at or after `from`,
// counted from the beginning of the text; empty when it is missing.
std::string text_before(std::string_view text, std::string_view marker,
                        long from = 1, bool case_insensitive = false);

// Everything after the last occurrence of `marker`; empty when it is missing.
std::string text_after_last(std::string_view text, std::string_view marker,
                            bool case_insensitive = false);

// Letters a-z become A-Z; every other character stays as it is.
std::string to_upper_case(std::string_view text);

// An integer from a to b inclusive: r = (T * 23 + 7) mod 2^32 for a random
// 32-bit T, then a + r mod (b - a + 1).
int random_int(int a, int b);

// n random decimal digits: mode 0 any digit, 1 odd digits, other even digits.
std::string random_digits(int n, int mode = 0);

// n random letters: mode 0 a-z, 1 A-Z, other either case, drawn per letter.
std::string random_letters(int n, int mode = 0);

}  // namespace kasvel
