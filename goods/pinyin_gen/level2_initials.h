#pragma once
// The pinyin initials of the level-2 characters of GB 2312 (first bytes 0xD8
// to 0xF7). Level 2 is ordered by radical, so unlike level 1 no code ranges
// give the letter: the table is generated at build time from a pinyin
// dictionary by pinyin_gen.

namespace kasvel::pinyin_table {

inline constexpr int kLevel2FirstByte = 0xD8;
inline constexpr int kLevel2Rows = 0xF7 - 0xD8 + 1;
inline constexpr int kCellsPerRow = 94;  // second bytes 0xA1 to 0xFE

// Row r is the first byte 0xD8 + r, column c the second byte 0xA1 + c; each
// cell holds the lower-case initial of the character's first reading, or '-'
// for a character without a reading. (The extra char of a row is the string
// literal's terminating NUL.)
extern const char kLevel2Initials[kLevel2Rows][kCellsPerRow + 1];

}  // namespace kasvel::pinyin_table
