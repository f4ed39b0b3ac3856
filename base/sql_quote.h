#pragma once
// The one way a value enters a statement.
//
// Values are escaped here, in UTF-8, before the statement is converted to GBK
// as a whole. UTF-8 never hides an ASCII byte inside a character, so every
// quote and backslash is seen; after the conversion each escape still follows
// a complete GBK character, so a character whose second byte is 0x5C (縗 is
// BF 5C) cannot swallow the backslash that protects the next quote.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kasvel {

// The escaped value without quotes (\0, \n, \r, \\, \', \", \Z as the server
// reads them).
std::string sql_escape(std::string_view value);

// 'value' — a single-quoted, escaped literal.
std::string sql_text(std::string_view value);

// `name` — a database or table name from a setting, as an identifier: each
// backquote in it doubled, so the name cannot end early.
std::string sql_name(std::string_view name);

// 'value' for `column like 'value'` used as an equality test: the pattern
// characters \ % _ of the value are escaped, so they match only themselves.
std::string sql_like_equal(std::string_view value);

// '%value%' for a contains-search, the user's part escaped as above.
std::string sql_like_contains(std::string_view value);

// Columns and their values for an insert or update.
using SqlColumns = std::vector<std::pair<std::string_view, std::string>>;

// "a='x',b='y'": the assignments of an "insert … set" or "update … set",
// every value escaped.
std::string sql_assignments(const SqlColumns& values);

// "(a,b)": the column list of a multi-row insert; and "('x','y')": the
// values of one of its rows, every value escaped, in the same order.
std::string sql_column_list(const SqlColumns& values);
std::string sql_values(const SqlColumns& values);

// A row id as it may enter a statement: the text parsed as a whole integer
// (blanks around it allowed), or nothing, and then no statement is sent.
std::optional<long long> sql_id(std::string_view text);

}  // namespace kasvel
