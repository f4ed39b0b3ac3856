#pragma once
// The floor a bench holds the program against: statements sent bare
// through the client library in one trip, with every field read and decoded
// from GBK as the program decodes what it reads. A look-up's floor is the
// plain statement a program would send for it; a sale's floor is the plain
// work of a program that stores the same sale (plain_sale_trip), never the
// program's own statements replayed. What is left between the program and
// its floor is then the program's own work, its checks and its extra trips.

#include "gbk.h"
#include "numbers.h"
#include "sql_quote.h"

#include <mysql.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kasvel::bench {

// A sale as a plain program holds it before it stores it.
struct PlainSaleLine {
  std::string goods_id, barcode, name, base_price, factor, quantity;
};
struct PlainSale {
  std::string order_number, sold_at, cashier, payment_kind;
  std::string member_id, member_name, member_class, member_balance, member_points, card;
  double points_ratio = 1;
  std::vector<PlainSaleLine> lines;
};

// The sale's one trip as a plain program would send it, computed here: the
// lines priced, the stock taken off each goods and the points put on the
// member in one statement each, the sales rows in one insert, in one
// transaction. No checks, no exact decimals: the floor of storing a sale.
inline std::string plain_sale_trip(const PlainSale& s) {
  std::string stock_case, ids, rows;
  double total = 0;
  for (const PlainSaleLine& l : s.lines) {
    const double base = text_to_number(l.base_price), quantity = text_to_number(l.quantity);
    const std::string price = number_text(base * text_to_number(l.factor));
    const std::string subtotal = number_text(text_to_number(price) * quantity);
    total += text_to_number(subtotal);
    stock_case += " when " + l.goods_id + " then " + number_text(quantity);
    ids += (ids.empty() ? "" : ",") + l.goods_id;
    rows += std::string(rows.empty() ? "" : ",") + "(" + sql_text(s.order_number) + "," +
            sql_text(l.barcode) + "," + sql_text(l.name) + "," + sql_text(l.base_price) + "," +
            sql_text(l.factor) + "," + sql_text(l.quantity) + "," + sql_text(price) + "," +
            sql_text(subtotal) + ",@amount," + sql_text(s.member_name) + "," +
            sql_text(s.member_class) + "," + sql_text(s.member_balance) + "," +
            sql_text(s.member_points) + "," + sql_text(s.sold_at) + "," + sql_text(s.cashier) +
            "," + sql_text(s.card) + "," + sql_text(s.payment_kind) + ")";
  }
  const std::string amount = number_text(total);
  const std::string points = number_text(round_half_away(total * s.points_ratio, 0));
  return "start transaction;\nset @amount=" + sql_text(amount) +
         ";\nupdate spzj set jhl2=jhl2-case spzjid2" + stock_case + " end where spzjid2 in (" +
         ids + ");\nupdate xzhy set jf6=jf6+" + points + " where xzhyid6=" + s.member_id +
         ";\ninsert into xsdh (xsdh7,sptm7,spmc7,yj7,zk7,sl7,xj7,xiaoji7,ssk7,hyxm7,hydj7,gsye7,"
         "gsjf7,xssj7,syyxm7,hykh7,fkfs7) values " +
         rows + ";\ncommit";
}

// The statements of all the trips, as one trip's text.
inline std::string one_trip(const std::vector<std::string>& trips) {
  std::string text;
  for (const std::string& trip : trips) {
    if (!text.empty()) text += ";\n";
    text += trip;
  }
  return text;
}

// A connection as a plain program opens one: the client library's own,
// speaking GBK and counting rows matched, with nothing of the program's (no
// bounds on its waits, no watch on its link), so that a floor pays none of
// what guards the program's connections.
class PlainLink {
 public:
  PlainLink(const std::string& host, const std::string& database, unsigned port)
      : m_mysql(mysql_init(nullptr)) {
    mysql_options(m_mysql, MYSQL_SET_CHARSET_NAME, "gbk");
    if (!mysql_real_connect(m_mysql, host.c_str(), "root", "", database.c_str(), port, nullptr,
                            CLIENT_FOUND_ROWS)) {
      mysql_close(m_mysql);
      m_mysql = nullptr;
    }
  }
  ~PlainLink() {
    if (m_mysql) mysql_close(m_mysql);
  }
  PlainLink(const PlainLink&) = delete;
  PlainLink& operator=(const PlainLink&) = delete;
  MYSQL* raw() const { return m_mysql; }
  explicit operator bool() const { return m_mysql != nullptr; }

 private:
  MYSQL* m_mysql;
};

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
