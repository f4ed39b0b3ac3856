// The chain's check (chain_tally.h) on sales made on purpose on the test
// server: a sale counts once, under the number its outcome named, and the
// till's own sending again finds what its first press stored.

#include "chain_tally.h"
#include "sql_quote.h"
#include "test_database.h"

#include <gtest/gtest.h>

namespace kasvel::chain {
namespace {

using test::TestDatabase;

constexpr const char* kFirstPress = "2030-01-01 00:00:00";
constexpr const char* kNextPress = "2030-01-01 00:00:01";

class ChainTally : public ::testing::Test {
 protected:
  // The goods and members as the chain starts them, no sales.
  void start_over() {
    for (const char* table : {"xsdh", "tixo", "spzj", "xzhy"})
      tdb.exec(std::string("delete from ") + table);
    ASSERT_TRUE(add_goods_and_members(db, goods, members));
  }
  // A sale of goods 0 and 1 for member 0, and one of goods 2 for member 1:
  // two sales, told apart by their lines.
  PlannedSale first_sale() const { return {{{goods[0], 2}, {goods[1], 1}}, members[0], "2.5", ""}; }
  PlannedSale other_sale() const { return {{{goods[2], 3}}, members[1], "1.5", ""}; }
  // Till 0's sale sent straight to be stored under `number` at `sold_at`,
  // without the till's sending: each press with a time of its own. Its lines
  // are priced on a Sale, as the till's are.
  SaleOutcome send(const DbHandle& on, const PlannedSale& sale, const std::string& number,
                   const std::string& sold_at) {
    Sale priced;
    start_sale(priced, number, sale);
    return record_sale(on, sale_header_of(sale, 0, number, sold_at), priced.lines());
  }
  std::string rows_under(const std::string& number) {
    return tdb.scalar("select count(*) from xsdh where xsdh7=" + sql_text(number));
  }

  TestDatabase tdb;
  DbHandle db = tdb.connect_store();
  std::vector<std::string> goods, members;
};

Tally expected(int doubled, int wrong_stock, int wrong_account, int failed_but_stored = 0) {
  Tally t;
  t.doubled = doubled;
  t.wrong_stock = wrong_stock;
  t.wrong_account = wrong_account;
  t.failed_but_stored = failed_but_stored;
  return t;
}

// A sale sent under a number whose rows are a stored sale's, with a time of
// its own, is another sale by the number rule: it is stored under a number
// drawn again, which its outcome names, and the check counts it there,
// once. When it was in fact the stored sale itself, pressed again with the
// time of the new press after its first press was told unknown, it is
// stored twice: the check finds it under both numbers and says so.
TEST_F(ChainTally, ASaleResentWithANewTimeIsStoredUnderANumberOfItsOwnAndCountedThere) {
  struct Case {
    const char* what;
    bool same_sale;  // the sale resent is the stored sale itself
    Tally found;
  };
  const Case kCases[] = {
      {"another sale of the till under the stored sale's number", false, expected(0, 0, 0)},
      // Its two goods and its member moved twice, counted once.
      {"the stored sale itself, its first press told unknown", true, expected(1, 2, 1)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    start_over();
    std::vector<std::vector<PlannedSale>> plan(1);
    std::vector<std::vector<SaleLog>> logs(1);
    plan[0].push_back(first_sale());
    logs[0].emplace_back();
    if (c.same_sale) {
      // Stored, but the till could not learn it.
      const DbHandle lost = tdb.connect_store_whose_account_goes();
      lost->set_next_commit_fault(DbCommitFault::LoseCommitAnswer);
      const SaleOutcome first = send(lost, plan[0][0], "C0-0", kFirstPress);
      EXPECT_TRUE(first.unknown) << first.error;
      logs[0][0].add("C0-0", first);
      tdb.bring_back_the_account_that_went();
    } else {
      const SaleOutcome first = send(db, plan[0][0], "C0-0", kFirstPress);
      EXPECT_TRUE(first.ok) << first.error;
      logs[0][0].add("C0-0", first);
      plan[0].push_back(other_sale());
      logs[0].emplace_back();
    }
    ASSERT_EQ(rows_under("C0-0"), "2");

    const SaleOutcome again = send(db, plan[0].back(), "C0-0", kNextPress);
    logs[0].back().add("C0-0", again);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_FALSE(again.already_stored);
    ASSERT_NE(again.order_number, "C0-0");
    EXPECT_EQ(rows_under(again.order_number), std::to_string(plan[0].back().lines.size()));
    EXPECT_EQ(rows_under("C0-0"), "2");

    // Compared as the texts that name every count.
    EXPECT_EQ(check_sales(db, plan, logs, goods, members, "test server", true).text(),
              c.found.text());
  }
}

// The till sends a sale again as the same sending: under its number, with
// the time of its first press, the sending whose outcome was unknown looked
// for first. However the first press ended, the sale is stored once and the
// check finds nothing; a press that found the sale stored with no press told
// unknown before it shows a press told failed that had stored it.
TEST_F(ChainTally, TheTillsSendingAgainStoresASaleOnceAndTheCheckCountsItOnce) {
  struct Case {
    const char* what;
    DbCommitFault fault;    // at the first press's commit
    bool told_failed;       // the first press is told failed, whatever it did
    Told first, second;     // what the two presses are told
    Tally found;
  };
  const Case kCases[] = {
      {"first press told unknown, its commit through", DbCommitFault::LoseCommitAnswer, false,
       Told::Unknown, Told::AlreadyStored, expected(0, 0, 0)},
      {"first press told unknown, nothing committed", DbCommitFault::BreakBeforeCommit, false,
       Told::Unknown, Told::Stored, expected(0, 0, 0)},
      {"first press told failed, though it had stored the sale", DbCommitFault::None, true,
       Told::Failed, Told::AlreadyStored, expected(0, 0, 0, 1)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    start_over();
    const std::vector<std::vector<PlannedSale>> plan{{first_sale()}};
    std::vector<std::vector<SaleLog>> logs(1, std::vector<SaleLog>(1));
    SaleLog& log = logs[0][0];
    Sale sale;
    start_sale(sale, "C0-0", plan[0][0]);
    const DbHandle till =
        c.told_failed ? tdb.connect_store() : tdb.connect_store_whose_account_goes();
    till->set_next_commit_fault(c.fault);
    press_pay(till, sale, plan[0][0], 0, kFirstPress, log);
    if (c.told_failed) log.presses.back().told = Told::Failed;
    tdb.bring_back_the_account_that_went();
    const PaidSale paid = press_pay(till, sale, plan[0][0], 0, kNextPress, log);
    EXPECT_TRUE(paid.outcome.ok) << paid.outcome.error;
    ASSERT_EQ(log.presses.size(), 2u);
    EXPECT_EQ(log.presses[0].told, c.first) << log.text();
    EXPECT_EQ(log.presses[1].told, c.second) << log.text();
    EXPECT_EQ(sale.order_number(), "C0-0");
    EXPECT_FALSE(sale.unsettled_sending());
    EXPECT_EQ(tdb.scalar("select count(distinct xssj7) from xsdh"), "1");
    EXPECT_EQ(rows_under("C0-0"), "2");

    // Compared as the texts that name every count.
    EXPECT_EQ(check_sales(db, plan, logs, goods, members, "test server", true).text(),
              c.found.text());
  }
}

}  // namespace
}  // namespace kasvel::chain
