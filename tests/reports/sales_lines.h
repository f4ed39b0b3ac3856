#pragma once
// Sales lines written straight into a test's xsdh, as the till stores them.

#include "sql_quote.h"
#include "test_database.h"

#include <initializer_list>
#include <string>
#include <vector>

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

template <typename Lines = std::initializer_list<SalesLine>>
void add_sales_lines(const TestDatabase& db, const Lines& lines) {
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

// 11 August 2016 with every kind of order: one of three lines at midnight
// (the buyer's ID number on its first line, each line its own amount, so
// that only the first may count), a cross-border order, a return, one order
// of each other payment kind, an unknown and an empty kind; and a sale a
// second before the day and one as the next day begins.
inline std::vector<SalesLine> day_of_every_kind() {
  return {
      {.order = "Y", .amount = "99", .time = "2016-08-10 23:59:59"},
      {.order = "A", .amount = "30", .time = "2016-08-11 00:00:00", .id_number = "110101"},
      {.order = "A", .amount = "31", .time = "2016-08-11 00:00:01"},
      {.order = "A", .amount = "32", .time = "2016-08-11 00:00:02"},
      {.order = "X", .amount = "25.5 元", .time = "2016-08-11 09:00:00", .payment = "跨境线上微信付款"},
      {.order = "R", .amount = "-3", .time = "2016-08-11 09:30:00"},
      {.order = "B", .amount = "4", .payment = "支付宝付款"},
      {.order = "C", .amount = "5", .payment = "银联卡付款"},
      {.order = "D", .amount = "6", .payment = "会员卡扣款付款"},
      {.order = "E", .amount = "7", .payment = "微信付款"},
      {.order = "F", .amount = "1.5", .payment = "积分付款"},
      {.order = "G", .amount = "2", .payment = ""},
      {.order = "Z", .amount = "88", .time = "2016-08-12 00:00:00"},
  };
}

// Lines of profit cases: an order of three lines (a sale of two at 3.5
// each for 10, a gift, a line without a purchase price) on 1 August and a
// return of one on 31 August.
inline void add_profit_lines(const TestDatabase& db) {
  add_sales_lines(
      db, {{.order = "P1", .amount = "13", .time = "2016-08-01 09:00:00", .barcode = "6901",
            .name = "可乐", .quantity = "2", .purchase = "3.5", .price = "5", .subtotal = "10"},
           {.order = "P1", .amount = "13", .time = "2016-08-01 09:00:00", .barcode = "6902",
            .name = "[赠品]雪碧", .quantity = "1", .purchase = "2", .price = "3", .subtotal = "0"},
           {.order = "P1", .amount = "13", .time = "2016-08-01 09:00:00", .barcode = "6903",
            .name = "面包", .quantity = "1", .purchase = "", .price = "3", .subtotal = "3"},
           {.order = "P2", .amount = "-5", .time = "2016-08-31 10:00:00", .barcode = "6901",
            .name = "可乐", .quantity = "-1", .purchase = "3", .price = "5", .subtotal = "-5"}});
}

}  // namespace kasvel::test
