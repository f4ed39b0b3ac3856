#pragma once
// The floor a bench holds the program against: the program's own
// statements, caught as they were sent (a connection's trip log), sent bare
// through the client library in one trip, with every field read and
// decoded from GBK as the program decodes what it reads. What is left between the program
// and its floor is then the program's own work and its extra trips.

#include "gbk.h"

#include <mysql.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kasvel::bench {

// The statements of all the trips, as one trip's text.
inline std::string one_trip(const std::vector<std::string>& trips) {
  std::string text;
  for (const std::string& trip : trips) {
    if (!text.empty()) text += ";\n";
    text += trip;
  }
  return text;
}

// Lets the bare connection take several statements a trip.
inline bool allow_one_trip(MYSQL* mysql) {
  return mysql_set_server_option(mysql, MYSQL_OPTION_MULTI_STATEMENTS_ON) == 0;
}

// Sends `text` (UTF-8) as one trip and reads every result; the decoded rows
// of the first result that has rows go to `rows`. False on an error.
inline bool send_one_trip(MYSQL* mysql, const std::string& text,
                          std::vector<std::vector<std::string>>* rows = nullptr) {
  const auto gbk = utf8_to_gbk(text);
  if (!gbk) return false;
  bool ok = mysql_real_query(mysql, gbk->data(), gbk->size()) == 0;
  bool first = true;
  while (ok) {
    if (MYSQL_RES* res = mysql_store_result(mysql)) {
      const unsigned columns = mysql_num_fields(res);
      while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long* lengths = mysql_fetch_lengths(res);
        std::vector<std::string> decoded(columns);
        for (unsigned c = 0; c < columns; ++c)
          if (row[c]) gbk_to_utf8(std::string_view(row[c], lengths[c]), decoded[c]);
        if (rows && first) rows->push_back(std::move(decoded));
      }
      mysql_free_result(res);
      first = false;
    } else if (mysql_field_count(mysql) != 0) {
      ok = false;
      break;
    }
    const int next = mysql_next_result(mysql);
    if (next == -1) break;
    ok = next == 0;
  }
  if (!ok) std::fprintf(stderr, "bench floor: %s\n", mysql_error(mysql));
  return ok;
}

}  // namespace kasvel::bench
