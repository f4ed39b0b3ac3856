#pragma once
// The number rules every window, report and print relies on. Amounts,
// quantities and stock are held as texts; these routines are the only way a
// text becomes a number and a computed number becomes a text.

#include <optional>
#include <string>
#include <string_view>

namespace kasvel {

// The decimal number at the start of a text: leading blanks skipped, an
// optional sign, digits with an optional decimal point; full-width digits,
// signs and points count as their ASCII forms. A text without a number reads
// as 0 ("abc", "", "-", ".").
double text_to_number(std::string_view text);

// True when the text starts with a number by the rule above (after blanks).
bool text_has_number(std::string_view text);

// True when the whole text is one number by the rule above, with nothing but
// blanks around it: "50", " -0.5 ", "５０" are; "", "abc", "12abc", "1.2.3"
// are not. For typed amounts that are stored as typed: "12abc" would be
// counted as 12 but kept as "12abc".
bool text_is_number(std::string_view text);

// A computed number as text, as "%.13g" writes it but never in exponent form
// ("0.00001", not "1e-05") and never "-0".
std::string number_text(double value);

// The significant digits a stored number keeps: number_text writes "%.13g".
inline constexpr int kStoredDigits = 13;

// True when the text's number (the leading-number rule) has at most
// kStoredDigits significant digits, so that the amount it names is the
// amount stored and counted. "99999999999999999999" is not: it would be
// counted as 1e20, and a balance of -50 recharged by it would be stored as
// 100000000000000000000.
bool number_fits_stored_text(std::string_view text);

// The text of `stored` (read by the leading-number rule) plus `change`,
// computed in decimal, so that what binary fractions leave over (0.1 + 0.2)
// never reaches the stored text. Nothing when that text cannot hold the sum
// exactly: the sum needs more than kStoredDigits significant digits (a
// change too small for a large stored value, or a stored value with more
// digits than we write), or `change` is no number of kStoredDigits digits.
std::optional<std::string> exact_sum_text(std::string_view stored, double change);

// The product of the numbers of two texts (each read by the leading-number
// rule), computed in decimal. Nothing when either has more than
// kStoredDigits significant digits, or the product needs more.
std::optional<std::string> exact_product_text(std::string_view a, std::string_view b);

// Rounds half away from zero to `decimals` places, judged on the number's
// shortest decimal form so that 2.675 rounds to 2.68 and -0.5 to -1.
double round_half_away(double value, int decimals = 0);

// Comparisons of amounts read from texts: two amounts closer than a ten-
// millionth are the same amount (0.1 + 0.2 is 0.3), so "above zero" means
// clearly above it.
inline constexpr double kAmountTolerance = 1e-7;
inline bool near_zero(double value) {
  return value < kAmountTolerance && value > -kAmountTolerance;
}
inline bool above_zero(double value) { return value >= kAmountTolerance; }
inline bool below_zero(double value) { return value <= -kAmountTolerance; }
// a < b and a > b by more than the tolerance.
inline bool clearly_less(double a, double b) { return a < b - kAmountTolerance; }
inline bool clearly_more(double a, double b) { return a > b + kAmountTolerance; }

}  // namespace kasvel
