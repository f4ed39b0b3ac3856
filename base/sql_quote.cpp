/*
 * Builds statement text from values: escaped literals, backquoted names, LIKE patterns that match
 * only themselves, checked integer ids, and the column and value pieces of inserts and updates.
 * The LIKE and column helpers are built on sql_text, so every value passes through sql_escape,
 * while column names are appended as given.
 */
#include "sql_quote.h"

#include <charconv>

namespace kasvel {

std::string sql_escape(std::string_view value) {
  std::string out;
  // The extra room covers a few escapes; if there are more, the string simply grows.
  out.reserve(value.size() + 8);
  for (char c : value) {
    switch (c) {
      case '\0': out += "\\0"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      case '\'': out += "\\'"; break;
      case '"': out += "\\\""; break;
      case '\x1a': out += "\\Z"; break;
      default: out += c;
    }
  }
  return out;
}

std::string sql_text(std::string_view value) {
  return "'" + sql_escape(value) + "'";
}

std::string sql_name(std::string_view name) {
  std::string out = "`";
  for (char c : name) {
    if (c == '`') out += '`';
    out += c;
  }
  return out + "`";
}

namespace {

std::string like_pattern_part(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 4);
  for (char c : value) {
    // Only the wildcards and the escape character get a backslash. sql_text then escapes that
    // backslash again, so "a_b" ends as 'a\\_b', which the server reads as the pattern a\_b.
    if (c == '\\' || c == '%' || c == '_') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::string sql_like_equal(std::string_view value) {
  return sql_text(like_pattern_part(value));
}

std::string sql_like_contains(std::string_view value) {
  return sql_text("%" + like_pattern_part(value) + "%");
}

std::optional<long long> sql_id(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  long long value = 0;
  // from_chars accepts a leading minus but no plus sign. Overflow or any trailing character gives
  // nothing, so " 42 " yields 42 while "4 2" and "42x" yield nothing.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string sql_assignments(const SqlColumns& values) {
  std::string out;
  for (const auto& [column, value] : values) {
    if (!out.empty()) out += ",";
    out.append(column).append("=").append(sql_text(value));
  }
  return out;
}

std::string sql_column_list(const SqlColumns& values) {
  std::string out = "(";
  for (const auto& [column, value] : values) {
    // The opening parenthesis is already in place, so a size above one means a column came before.
    // An empty list gives "()".
    if (out.size() > 1) out += ",";
    out.append(column);
  }
  return out + ")";
}

std::string sql_values(const SqlColumns& values) {
  std::string out = "(";
  for (const auto& [column, value] : values) {
    if (out.size() > 1) out += ",";
    out.append(sql_text(value));
  }
  return out + ")";
}

}  // namespace kasvel
