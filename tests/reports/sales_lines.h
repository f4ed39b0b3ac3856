#pragma once
// Sales lines written straight into a test's xsdh, as the till stores them.

#include "sql_quote.h"
#include "test_database.h"

#include <initializer_list>
#include <string>

namespace kasvel::test {

// A sales line; what a case leaves out stays a plain cash sale.
struct SalesLine {
  std::string order;
  std::string amount = "10";
  std::string time = "2016-08-11 10:00:00";
  std::string payment = "现金付款";
  std::string id_number = "";
  std::string barcode = "6901";
  std::string name = "可乐";
  std::string quantity = "1";
  std::string purchase = "2";
  std::string price = "3";
  std::string subtotal = "3";
};

inline void add_sales_lines(const TestDatabase& db, std::initializer_list<SalesLine> lines) {
  for (const SalesLine& l : lines)
    db.exec("insert into xsdh set " + sql_assignments({{"xsdh7", l.order},
                                                       {"ssk7", l.amount},
                                                       {"xssj7", l.time},
                                                       {"fkfs7", l.payment},
                                                       {"sfz_sfzh", l.id_number},
                                                       {"sptm7", l.barcode},
                                                       {"spmc7", l.name},
                                                       {"sl7", l.quantity},
                                                       {"spjj7", l.purchase},
                                                       {"yj7", l.price},
                                                       {"xiaoji7", l.subtotal}}));
}

}  // namespace kasvel::test
