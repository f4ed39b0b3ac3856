#pragma once
// Many rows to a statement. An import of ten thousand rows sent row by row
// pays ten thousand round trips (a till on the remote server pays each in
// network latency); sent in statements of hundreds of rows it pays tens.

#include "database.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

namespace kasvel {

inline constexpr std::size_t kNoRow = std::numeric_limits<std::size_t>::max();

struct BatchInsertOutcome {
  bool ok = false;
  // The id the database gave the first row (the rows of one statement get
  // consecutive ids, in order).
  std::uint64_t first_id = 0;
  // When a statement failed: the index of the row the database refuses on
  // its own, or kNoRow when the connection broke or no single row fails.
  std::size_t refused_row = kNoRow;
  unsigned error = 0;  // the error of the failed statement
};

// Inserts `count` rows into the table of `head` ("insert into xzhy (a,b)"),
// `values(i)` giving the values list of row i ("('x','y')", sql_values).
// Runs inside the caller's transaction and commits nothing: on a failure the
// caller rolls every row back. When a statement of many rows fails, its rows
// are sent again one by one to find the row the database refuses (a text too
// long for its column, say), so the user can be told which one it is.
BatchInsertOutcome insert_in_batches(const DbHandle& db, std::string_view head, std::size_t count,
                                     const std::function<std::string(std::size_t)>& values);

}  // namespace kasvel
