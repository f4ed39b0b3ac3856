/*
 * Checks change_member_account and change_member_account_in, which add an optional balance change
 * and an optional points change to one xzhy member row and may write one hygl log row. Each test
 * seeds rows with raw SQL and reads the columns back as text through tdb, so what is stored is
 * checked as well as the returned AccountOutcome. Cases cover sums on stored text, failures that
 * store nothing, the caller's transaction, a change made meanwhile on another connection, a lost
 * or broken commit answer, a change sent twice, and amounts that cannot be held exactly.
 */
#include "member_accounts.h"
#include "sql_quote.h"
#include "test_services.h"

#include <gtest/gtest.h>

namespace kasvel {
namespace {

using namespace test;

// Each test gets a fresh TestDatabase; db is the store handle the services give out, while
// member() and stored() go straight through tdb.
class MemberAccountsTest : public ::testing::Test {
 protected:
  // A member with this balance and these points; its row id.
  std::string member(const std::string& balance, const std::string& points) {
    // Every row gets the card number 8001, so rows added by later loop iterations are told apart
    // only by the row id this returns. Balance and points go in as quoted text, which lets
    // non-numeric text such as "50元" be stored.
    tdb.exec("insert into xzhy set hykh6='8001',hyfl6='金卡',hyxm6='王芳',ye6=" +
             sql_text(balance) + ",jf6=" + sql_text(points));
    // The newest row's id, taken as the largest xzhyid6.
    return tdb.scalar("select max(xzhyid6) from xzhy");
  }
  std::string stored(const std::string& column, const std::string& id) {
    // The id is spliced in unquoted, so it must be a numeric id as returned by member().
    return tdb.scalar("select " + column + " from xzhy where xzhyid6=" + id);
  }
  static MemberLogEntry log_entry() {
    // The fields fill the hygl row in the order of the log test's concat_ws: cashier, document
    // number, time, name, card, class, amount, bonus, event. The row's balance and points columns
    // come from the account, not from this entry.
    return {"收银员甲", "2016811620301234", "2016-08-11 06:20:30", "王芳", "8001", "金卡",
            "100", "20", "操作事件：会员充值（现金）"};
  }

  TestDatabase tdb;
  TestServices tsv{tdb};
  DbHandle db = tsv.databases.store_db;
};

TEST_F(MemberAccountsTest, AddsTheChangeToTheStoredValueAndWritesOnlyThatColumn) {
  struct Case {
    const char* balance;
    const char* points;
    std::optional<double> balance_change;
    std::optional<double> points_change;
    const char* balance_after;
    const char* points_after;
  };
  // Traced: 50 + 120 gives 170; 0.1 + 0.2 is written as "0.3", so the sum is not stored with a
  // double's full digits; 12.5 - 2.5 gives 10 while points 10 + 12 give 22 in one call.
  const Case cases[] = {
      {"50", "7", 120, {}, "170", "7"},
      {"", "7", 0.1 + 0.2, {}, "0.3", "7"},
      {"50", "7", -50, {}, "0", "7"},
      {"50", "7", -80, {}, "-30", "7"},  // a recharge correction may go below zero
      {"50", "100", {}, -30, "50", "70"},
      {"12.5", "10", -2.5, 12, "10", "22"},  // a card payment that earns points
      // A column that is not changed is not written back: its text stays.
      {"50元", "7", {}, 3, "50元", "10"},
      {"50", "七", 5, {}, "55", "七"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.balance) + " / " + c.points);
    const std::string id = member(c.balance, c.points);
    AccountChange change;
    change.member_id = id;
    change.balance_change = c.balance_change;
    change.points_change = c.points_change;
    const AccountOutcome out = change_member_account(db, change);
    EXPECT_EQ(out.result, AccountResult::Done);
    // The before values are the stored text as read, so "50元" comes back unchanged.
    EXPECT_EQ(out.balance_before, c.balance);
    EXPECT_EQ(out.points_before, c.points);
    EXPECT_EQ(out.balance_after, c.balance_after);
    EXPECT_EQ(out.points_after, c.points_after);
    EXPECT_EQ(stored("ye6", id), c.balance_after);
    EXPECT_EQ(stored("jf6", id), c.points_after);
  }
  EXPECT_EQ(tdb.scalar("select count(*) from hygl"), "0");  // none was asked for
}

TEST_F(MemberAccountsTest, TheLogRowCarriesTheBalanceAfterAndThePointsBefore) {
  const std::string id = member("50", "7");
  AccountChange recharge;
  recharge.member_id = id;
  recharge.balance_change = 120;
  recharge.log = log_entry();
  // 50 + 120: the log row gets ye9 = 170, the balance after, but jf9 = 7, the points before.
  ASSERT_TRUE(change_member_account(db, recharge).ok());

  AccountChange points;
  points.member_id = id;
  points.points_change = -3;
  points.log = log_entry();
  points.log->event = "操作事件：会员积分（扣除） -3";
  // A points-only change logs no amount and a bonus of "0.00"; the second row still shows balance
  // 170 and points 7 before, while jf6 becomes 7 - 3 = 4.
  points.log->amount = "";
  points.log->bonus = "0.00";
  ASSERT_TRUE(change_member_account(db, points).ok());

  EXPECT_EQ(tdb.scalar("select group_concat(concat_ws('|',syy9,djh9,sj9,hyxm9,kh9,dj9,je9,ye9,s9,"
                       "jf9,bz9) order by hyglid separator '\\n') from hygl"),
            "收银员甲|2016811620301234|2016-08-11 06:20:30|王芳|8001|金卡|100|170|20|7|"
            "操作事件：会员充值（现金）\n"
            "收银员甲|2016811620301234|2016-08-11 06:20:30|王芳|8001|金卡||170|0.00|7|"
            "操作事件：会员积分（扣除） -3");
  EXPECT_EQ(stored("jf6", id), "4");
}

TEST_F(MemberAccountsTest, AFailureStoresNothingAndTellsAMissingMemberApart) {
  const std::string id = member("50", "7");
  struct Case {
    const char* what;
    std::string member_id;
    bool log_table_gone;
    AccountResult result;
  };
  const Case cases[] = {
      {"deleted elsewhere", "99999", false, AccountResult::NoMember},
      {"no id", "", false, AccountResult::NoMember},
      {"not an id", id + " or 1=1", false, AccountResult::NoMember},
      {"the log cannot be written", id, true, AccountResult::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With the log table renamed the log insert fails, and the balance and points stay at 50 and
    // 7, so the account update and the log row are stored together or not at all.
    if (c.log_table_gone) tdb.exec("rename table hygl to hygl_away");
    AccountChange change;
    change.member_id = c.member_id;
    change.balance_change = 100;
    change.points_change = 5;
    change.log = log_entry();
    EXPECT_EQ(change_member_account(db, change).result, c.result);
    EXPECT_EQ(stored("ye6", id), "50");
    EXPECT_EQ(stored("jf6", id), "7");
    // Renamed back before the count, which would otherwise fail on the missing table.
    if (c.log_table_gone) tdb.exec("rename table hygl_away to hygl");
    EXPECT_EQ(tdb.scalar("select count(*) from hygl"), "0");
  }
  AccountChange change;
  change.member_id = id;
  change.balance_change = 1;
  // A null handle is Failed, not NoMember: no member was looked for.
  EXPECT_EQ(change_member_account(nullptr, change).result, AccountResult::Failed);
  EXPECT_EQ(account_result_text(AccountResult::NoMember), "会员已不存在");
  // The two results must read differently, so a missing member is not reported as a failed write.
  EXPECT_NE(account_result_text(AccountResult::Failed), account_result_text(AccountResult::NoMember));
}

TEST_F(MemberAccountsTest, InsideTheCallersTransactionItCommitsOrRollsBackWithTheRest) {
  const std::string id = member("30", "10");
  struct Case {
    double charge;
    bool keep_above_zero;
    bool caller_commits;
    AccountResult result;
    const char* balance;
    const char* points;
  };
  const Case cases[] = {
      {-30, true, true, AccountResult::Done, "0", "22"},         // the whole balance
      {-0.1 - 0.2, true, false, AccountResult::Done, "30", "10"},  // rolled back by the caller
      {-30.01, true, true, AccountResult::ShortOfBalance, "30", "10"},
      {-30.01, false, true, AccountResult::Done, "-0.01", "22"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charge);
    // Reset each iteration, since the first case leaves 0 and 22.
    tdb.exec("update xzhy set ye6='30',jf6='10'");
    {
      DbTransaction sale(db);
      // A sale row written in the same transaction, so a rollback can be seen to take the account
      // change with it.
      ASSERT_TRUE(db_execute(db, "insert into xsdh set xsdh7='A1'"));
      AccountChange change;
      change.member_id = id;
      change.balance_change = c.charge;
      change.points_change = 12;
      change.keep_balance_above_zero = c.keep_above_zero;
      // This variant works inside sale.db() and does not commit itself: when the caller does not
      // commit, leaving the block leaves 30 and 10.
      EXPECT_EQ(change_member_account_in(sale.db(), change).result, c.result);
      if (c.caller_commits && c.result == AccountResult::Done) {
        EXPECT_TRUE(sale.commit());
      }
    }
    EXPECT_EQ(stored("ye6", id), c.balance);
    EXPECT_EQ(stored("jf6", id), c.points);
    // Clears the sale row left by committed cases so the next iteration starts alike.
    tdb.exec("delete from xsdh");
  }
}

TEST_F(MemberAccountsTest, AChangeMadeOnAnotherConnectionMeanwhileIsKept) {
  const std::string id = member("50", "7");
  DbHandle other_till = tdb.connect_store();
  AccountChange charge;
  charge.member_id = id;
  charge.balance_change = -20;
  // The charge on the other connection leaves 30 stored.
  ASSERT_TRUE(change_member_account(other_till, charge).ok());

  AccountChange recharge;
  recharge.member_id = id;
  recharge.balance_change = 100;
  // 30 + 100 = 130: the balance is read at the time of the change, so the other till's charge is
  // not overwritten with 50 + 100.
  EXPECT_EQ(change_member_account(db, recharge).balance_after, "130");
  EXPECT_EQ(stored("ye6", id), "130");
}

TEST_F(MemberAccountsTest, ARechargeWhoseCommitAnswerIsLostIsLookedFor) {
  struct Case {
    DbCommitFault fault;
    AccountResult result;
    const char* balance;
  };
  const Case cases[] = {
      {DbCommitFault::LoseCommitAnswer, AccountResult::Done, "150"},   // stored after all
      {DbCommitFault::BreakBeforeCommit, AccountResult::Failed, "50"},  // nothing stored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    // Cleared each iteration, since the lost-answer case leaves one log row.
    tdb.exec("delete from hygl");
    const std::string id = member("50", "7");
    AccountChange change;
    change.member_id = id;
    change.balance_change = 100;
    change.log = log_entry();
    DbHandle till = tdb.connect_store();
    till->set_next_commit_fault(c.fault);
    // With the commit answer lost the change was stored after all and is found again, giving Done
    // and 150; a break before the commit stores nothing and gives Failed with 50 kept.
    EXPECT_EQ(change_member_account(till, change).result, c.result);
    EXPECT_EQ(stored("ye6", id), c.balance);
  }
}

TEST_F(MemberAccountsTest, AChangeSentAgainIsStoredOnce) {
  struct Case {
    const char* what;
    DbCommitFault first_send;  // what happened to the first send's commit
  };
  const Case cases[] = {
      {"sent twice", DbCommitFault::None},
      {"sent again after its commit answer was lost", DbCommitFault::LoseCommitAnswer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tdb.exec("delete from hygl");
    const std::string id = member("50", "7");
    AccountChange recharge;
    recharge.member_id = id;
    recharge.balance_change = 100;
    recharge.log = log_entry();
    const DbHandle first = tdb.connect_store();
    first->set_next_commit_fault(c.first_send);
    ASSERT_TRUE(change_member_account(first, recharge).ok());
    // Sent again on a fresh connection with the same log entry, it is recognised by its log
    // document number: no second 100 and still one hygl row.
    const AccountOutcome again = change_member_account(tdb.connect_store(), recharge);
    EXPECT_EQ(again.result, AccountResult::AlreadyStored);
    EXPECT_TRUE(again.ok());
    EXPECT_EQ(again.balance_after, "150");
    EXPECT_EQ(stored("ye6", id), "150");
    EXPECT_EQ(tdb.scalar("select count(*) from hygl"), "1");
    // Another recharge, with a document number of its own, goes through.
    recharge.log->document = "2016811620305678";
    EXPECT_EQ(change_member_account(db, recharge).result, AccountResult::Done);
    // 150 + 100 = 250 once the document number differs.
    EXPECT_EQ(stored("ye6", id), "250");
  }
}

TEST_F(MemberAccountsTest, AChangeTheStoredTextCannotHoldChangesNothing) {
  struct Case {
    const char* what;
    const char* balance;
    const char* points;
    std::optional<double> balance_change;
    std::optional<double> points_change;
    std::vector<std::string> typed;
  };
  // Each case has a typed amount or a result whose digits a double or the stored text cannot carry
  // exactly; the change is refused as Inexact, leaving both columns and the log untouched.
  const Case cases[] = {
      {"a typed amount of twenty digits", "-50", "7", 1e20, {}, {"99999999999999999999", "0"}},
      {"a balance too large for the change", "1000000000000", "7", 0.0001, {}, {"0.0001"}},
      {"points too large for the change", "50", "9999999999999", {}, 0.5, {"0.5"}},
      {"a bonus of fifteen digits", "50", "7", 100.123456789012, {}, {"100", "0.123456789012"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string id = member(c.balance, c.points);
    AccountChange change;
    change.member_id = id;
    change.balance_change = c.balance_change;
    change.points_change = c.points_change;
    // The texts the cashier typed are passed along beside the doubles, so an amount that does not
    // survive conversion can be caught.
    change.typed_amounts = c.typed;
    change.log = log_entry();
    EXPECT_EQ(change_member_account(db, change).result, AccountResult::Inexact);
    EXPECT_EQ(stored("ye6", id), c.balance);
    EXPECT_EQ(stored("jf6", id), c.points);
    EXPECT_EQ(tdb.scalar("select count(*) from hygl"), "0");
  }
  // Inexact has a text of its own to show the cashier.
  EXPECT_NE(account_result_text(AccountResult::Inexact), "");
}

}  // namespace
}  // namespace kasvel
