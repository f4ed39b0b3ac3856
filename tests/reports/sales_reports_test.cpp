// The report queries on a real database, without a window: which orders a
// day or a range holds, how orders collapse and total, the whole table read
// in pieces, and the profit of each kind of line.

#include "sales_reports.h"

#include "sales_line_lists.h"
#include "sales_lines.h"
#include "tcp_forwarder.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kasvel {
namespace {

using test::TestDatabase;
using namespace std::chrono_literals;

class SalesReportsTest : public ::testing::Test {
 protected:
  // The default template argument of add_sales_lines lets a braced list of SalesLine go straight
  // through, so each test writes only the fields its case needs.
  void add(std::initializer_list<test::SalesLine> lines) { test::add_sales_lines(tdb, lines); }
  // Walks the rows from the top, so the vector keeps the table's row order; a table without rows
  // gives an empty vector.
  static std::vector<std::string> column(const TextTable& table, std::size_t k) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < table.rows(); ++i) out.emplace_back(table.cell(i, k));
    return out;
  }
  // The list of a read that must have been answered.
  template <typename List>
  static List answered(std::optional<List> list) {
    // A failed read is a non-fatal failure, so the test goes on and compares its empty list as
    // well, which adds more failures instead of stopping.
    EXPECT_TRUE(list) << "the read failed";
    return list ? std::move(*list) : List{};
  }

  // tdb is declared before db and members are built in that order, so the store exists before
  // connect_store is called on it.
  TestDatabase tdb;
  DbHandle db = tdb.connect_store();
};

TEST_F(SalesReportsTest, ADayListsEachOrderOnceByItsFirstLineAndTotalsEveryKind) {
  test::add_sales_lines(tdb, test::day_of_every_kind());

  const SalesList list = answered(sales_of_day(db, "2016-08-11", true));
  // Y, a second before the day, and Z, at the next midnight, are missing; A's three lines give one
  // row.
  EXPECT_EQ(column(list.orders, kSalesOrderColumn),
            (std::vector<std::string>{"A", "X", "R", "B", "C", "D", "E", "F", "G"}));
  // A shows 30, the amount on its first line, not 31 or 32; X's amount stays as stored, unit text
  // included.
  EXPECT_EQ(column(list.orders, kSalesAmountColumn),
            (std::vector<std::string>{"30", "25.5 元", "-3", "4", "5", "6", "7", "1.5", "2"}));
  EXPECT_EQ(list.orders.cell(0, kSalesTimeColumn), "2016-08-11 00:00:00");
  EXPECT_EQ(list.orders.cell(0, kSalesIdNumberColumn), "110101");
  EXPECT_EQ(list.total(PaymentKind::Cash), 27);  // 30 and the return of 3
  EXPECT_EQ(list.total(PaymentKind::Alipay), 4);
  EXPECT_EQ(list.total(PaymentKind::UnionPay), 5);
  EXPECT_EQ(list.total(PaymentKind::MemberCard), 6);
  EXPECT_EQ(list.total(PaymentKind::WeChat), 7);
  // Other holds the cross-border, points and empty payment kinds; the unknown kind appears to land
  // here as well.
  EXPECT_EQ(list.total(PaymentKind::Other), 29);  // 25.5, 1.5 and 2
  // 27 + 4 + 5 + 6 + 7 + 29 = 78, the sum of the six kind totals.
  EXPECT_EQ(list.amount, 78);

  // Without the ID number asked for, its column stays empty.
  EXPECT_EQ(answered(sales_of_day(db, "2016-08-11")).orders.cell(0, kSalesIdNumberColumn), "");
}

TEST_F(SalesReportsTest, ARangeRunsFromItsStartDayToTheEndOfItsEndDay) {
  add({
      {.order = "before", .time = "2016-07-31 23:59:59"},
      {.order = "first", .time = "2016-08-01 00:00:00"},
      {.order = "end-day", .time = "2016-08-31 10:00:00"},
      {.order = "last", .time = "2016-08-31 23:59:59"},
      {.order = "after", .time = "2016-09-01 00:00:00"},
      {.order = "new-year-eve", .time = "2016-12-31 23:00:00"},
      {.order = "new-year", .time = "2017-01-01 08:00:00"},
  });
  struct Case {
    const char* start;
    const char* end;
    std::vector<std::string> orders;
  };
  // Bounds are written without leading zeros, as range_bound_text gives them; the last case spans
  // both years and so takes every line.
  const Case kCases[] = {
      {"2016-8-1", "2016-8-31", {"first", "end-day", "last"}},
      {"2016-8-31", "2016-8-31", {"end-day", "last"}},
      {"2016-8-1", "2016-8-1", {"first"}},
      {"2016-9-1", "2016-8-1", {}},  // start after end
      {"2016-12-31", "2017-1-1", {"new-year-eve", "new-year"}},
      {"2016-1-1",
       "2017-12-31",
       {"before", "first", "end-day", "last", "after", "new-year-eve", "new-year"}},
  };
  for (const Case& c : kCases) {
    // Labels any failure in this round with its range, since all cases share the same two
    // expectations.
    SCOPED_TRACE(std::string(c.start) + " .. " + c.end);
    EXPECT_EQ(column(answered(sales_between(db, c.start, c.end)).orders, kSalesOrderColumn),
              c.orders);
    // Each order here has a single line, so the profit list's line count equals the number of
    // orders.
    EXPECT_EQ(answered(profit_between(db, c.start, c.end)).lines.rows(), c.orders.size());
  }
}

TEST(SalesReportTexts, BoundsAndDaysAreWrittenAsTheQueriesTakeThem) {
  // Range bounds keep single-digit months and days unpadded, while a day's text pads them to two
  // digits.
  EXPECT_EQ(range_bound_text(2016, 8, 1), "2016-8-1");
  EXPECT_EQ(range_bound_text(2016, 12, 31), "2016-12-31");
  EXPECT_EQ(sales_day_text(2016, 8, 1), "2016-08-01");
}

TEST_F(SalesReportsTest, AllSalesReadInPiecesMatchTheWholeTable) {
  // Two lines per order over more lines than one piece holds, so that one
  // order's lines lie on both sides of a piece's end; each line has its own
  // amount, so only the first line of an order may count.
  tdb.exec(
      "insert into xsdh (xsdh7,ssk7,xssj7,fkfs7) select concat('D', seq div 2), seq,"
      " '2016-08-11 10:00:00', if(seq mod 3 = 0, '微信付款', '现金付款') from seq_1_to_45001");
  // With this flag false the read runs to its end; set to true, as below, all_sales and all_profit
  // give no list.
  const std::atomic<bool> go{false};
  const std::optional<SalesList> list = all_sales(db, go);
  ASSERT_TRUE(list);
  EXPECT_EQ(std::to_string(list->orders.rows()),
            tdb.scalar("select count(distinct xsdh7) from xsdh"));
  // The smallest xsdhid7 of each order picks its first line, the only one whose amount should
  // count.
  const std::string first_lines =
      " from xsdh where xsdhid7 in (select min(xsdhid7) from xsdh group by xsdh7)";
  // The amounts are whole numbers, so casting to long long prints digits alone, as the SQL sum
  // does; to_string of a double would add six decimals.
  EXPECT_EQ(std::to_string(static_cast<long long>(list->amount)),
            tdb.scalar("select sum(ssk7)" + first_lines));
  EXPECT_EQ(std::to_string(static_cast<long long>(list->total(PaymentKind::WeChat))),
            tdb.scalar("select sum(ssk7)" + first_lines + " and fkfs7='微信付款'"));
  // Row 10000 is order D10000, whose first line is seq 20000, hence its amount 20000.
  EXPECT_EQ(list->orders.cell(10000, kSalesOrderColumn), "D10000");
  EXPECT_EQ(list->orders.cell(10000, kSalesAmountColumn), "20000");

  const std::atomic<bool> stop{true};
  EXPECT_FALSE(all_sales(db, stop));
  EXPECT_FALSE(all_profit(db, stop));
}

// A read the database did not answer gives no list: an empty one would
// read as a day without sales, "0 单" and every total "0 元".
TEST_F(SalesReportsTest, AReadTheDatabaseDidNotAnswerGivesNoList) {
  // Both data sets are added, so every read below has lines to return on a working connection and
  // a failure cannot pass as an empty result.
  test::add_sales_lines(tdb, test::day_of_every_kind());
  test::add_profit_lines(tdb);
  const std::atomic<bool> go{false};
  using Read = std::function<bool(const DbHandle&)>;  // true: a list came back
  struct Case {
    const char* what;
    Read read;
  };
  const Case kCases[] = {
      {"a day", [](const DbHandle& d) { return sales_of_day(d, "2016-08-11", true).has_value(); }},
      {"a range",
       [](const DbHandle& d) { return sales_between(d, "2016-8-1", "2016-8-31").has_value(); }},
      {"all sales", [&](const DbHandle& d) { return all_sales(d, go).has_value(); }},
      {"profit of a barcode",
       [](const DbHandle& d) { return profit_of_barcode(d, "6901").has_value(); }},
      {"profit of an order",
       [](const DbHandle& d) { return profit_of_order(d, "P1").has_value(); }},
      {"profit of a range",
       [](const DbHandle& d) { return profit_between(d, "2016-8-1", "2016-8-31").has_value(); }},
      {"all profit", [&](const DbHandle& d) { return all_profit(d, go).has_value(); }},
      {"lines of a barcode",
       [](const DbHandle& d) { return sales_lines_of_barcode(d, "6901").has_value(); }},
      {"lines of an order",
       [](const DbHandle& d) { return sales_lines_of_order(d, "P1").has_value(); }},
      {"lines to export",
       [](const DbHandle& d) {
         // The export takes two handles; here both are the same and only its lines are checked.
         return sales_export_lines(d, d, "2016-8-1", "2016-8-31").lines.has_value();
       }},
  };

  const DbHandle gone = test::connection_whose_server_is_gone(tdb.store_name());
  const DbTimeLimit quick(DbTimeLimits{0ms, 0ms, 300ms});
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Each read must answer on the live store, then give nothing for a null handle and for a link
    // whose server has gone.
    EXPECT_TRUE(c.read(db));
    EXPECT_FALSE(c.read(nullptr));
    EXPECT_FALSE(c.read(gone));
  }
}

// The whole table read in pieces, its link dead after the first piece: the
// pieces read are not the whole table, and no list comes back.
TEST_F(SalesReportsTest, AWholeTableReadWhoseLaterPieceFailsGivesNoList) {
  // 25000 single-line orders, so a whole-table read needs more than one piece and a later piece
  // can fail.
  tdb.exec(
      "insert into xsdh (xsdh7,ssk7,xssj7,fkfs7,sptm7) select concat('D', seq), 1,"
      " '2016-08-11 10:00:00', '现金付款', '6901' from seq_1_to_25000");
  test::TcpForwarder link(test::test_db_address(), 3306);
  // A port of 0 means the forwarder is not listening, and the connection below would fail for a
  // reason unrelated to the test.
  ASSERT_NE(link.port(), 0u);
  const DbHandle linked = db_connect(link.host(), "root", "", tdb.store_name(), link.port());
  ASSERT_TRUE(linked);
  const std::atomic<bool> go{false};
  const DbTimeLimit quick(DbTimeLimits{500ms, 0ms, 300ms});
  // The sales read runs first, then profit, over the same forwarder, so each round must turn
  // forwarding back on.
  for (bool profit : {false, true}) {
    SCOPED_TRACE(profit ? "profit" : "sales");
    link.resume_forwarding();
    int trips = 0;
    // The counter starts from zero in each round; the second statement cuts the link, so the first
    // piece arrives and the later pieces fail.
    linked->set_statement_hook([&] {
      if (++trips == 2) link.stop_forwarding();
    });
    EXPECT_FALSE(profit ? all_profit(linked, go).has_value() : all_sales(linked, go).has_value());
    // At least two statements show that the read got past its first piece before it failed.
    EXPECT_GE(trips, 2);
  }
  // The hook captures trips by reference, and trips ends with each loop round, so the hook is
  // cleared to keep it from being called later.
  linked->set_statement_hook({});
}

TEST(SalesReportTexts, TheProfitOfALineIsItsSubtotalLessItsCost) {
  struct Case {
    const char* what;
    const char* name;
    const char* subtotal;
    const char* purchase;
    const char* quantity;
    const char* profit;
  };
  const Case kCases[] = {
      {"a sale", "可乐", "10", "3.5", "2", "3"},
      {"a gift", "[赠品]可乐", "10", "3.5", "2", "0"},
      {"a return", "可乐", "-5", "3", "-1", "-2"},
      {"no purchase price", "可乐", "10", "", "2", "10"},
      {"texts read by their leading number", "可乐", "12.5元", "abc", "2", "12.5"},
      {"tenths that add up", "可乐", "0.3", "0.1", "2", "0.1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(line_profit(c.name, c.subtotal, c.purchase, c.quantity), c.profit);
  }
}

TEST_F(SalesReportsTest, ProfitListsShowTheirLinesAndAddTheCellsAsTheyStand) {
  test::add_profit_lines(tdb);
  const ProfitList order = answered(profit_of_order(db, "P1"));
  EXPECT_EQ(column(order.lines, kProfitBarcodeColumn),
            (std::vector<std::string>{"6901", "6902", "6903"}));
  EXPECT_EQ(column(order.lines, kProfitTakenColumn), (std::vector<std::string>{"10", "0", "3"}));
  EXPECT_EQ(column(order.lines, kProfitColumn), (std::vector<std::string>{"3", "0", "3"}));
  // 3.5 + 2 + 0, the gift's 2 included and the empty price counted as 0.
  EXPECT_EQ(order.purchase, 5.5);  // unit prices as stored, the gift's too
  // 5 + 3 + 3 unit prices; profit 6 is 3 + 0 + 3.
  EXPECT_EQ(order.price, 11);
  EXPECT_EQ(order.profit, 6);

  const ProfitList barcode = answered(profit_of_barcode(db, "6901"));
  EXPECT_EQ(column(barcode.lines, kProfitColumn), (std::vector<std::string>{"3", "-2"}));

  // All sales show each line's order amount, while the profit stays the
  // line's own.
  const std::atomic<bool> go{false};
  const std::optional<ProfitList> all = all_profit(db, go);
  ASSERT_TRUE(all);
  // Every P1 line shows its order amount of 13; the total profit 4 is 3 + 0 + 3 - 2.
  EXPECT_EQ(column(all->lines, kProfitTakenColumn),
            (std::vector<std::string>{"13", "13", "13", "-5"}));
  EXPECT_EQ(column(all->lines, kProfitColumn), (std::vector<std::string>{"3", "0", "3", "-2"}));
  EXPECT_EQ(all->profit, 4);
}

TEST_F(SalesReportsTest, ABarcodeOrOrderIsMatchedWholeAndTakenAsText) {
  add({{.order = "A%", .barcode = "69_1"},
       {.order = "AB", .barcode = "6901"},
       {.order = "", .barcode = "x'; delete from xsdh; --"},
       {.order = "C", .barcode = ""}});
  // _ and % would be wildcards in LIKE, yet only the exact text matches.
  EXPECT_EQ(answered(profit_of_barcode(db, "69_1")).lines.rows(), 1u);
  EXPECT_EQ(answered(profit_of_order(db, "A%")).lines.rows(), 1u);
  EXPECT_EQ(answered(profit_of_barcode(db, "x'; delete from xsdh; --")).lines.rows(), 1u);
  // An empty box looks for the lines without a barcode (order number).
  EXPECT_EQ(column(answered(profit_of_barcode(db, "")).lines, kProfitBarcodeColumn),
            std::vector<std::string>{""});
  EXPECT_EQ(answered(profit_of_order(db, "")).lines.cell(0, kProfitBarcodeColumn),
            "x'; delete from xsdh; --");
  // The quoted SQL text was matched as data; all four lines are still there.
  EXPECT_EQ(tdb.scalar("select count(*) from xsdh"), "4");
}

}  // namespace
}  // namespace kasvel
