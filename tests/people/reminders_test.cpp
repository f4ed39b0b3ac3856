// The reminder data: days between two typed dates, and a lock whose commit
// answer was lost.

#include "reminders.h"
#include "sql_quote.h"
#include "test_database.h"

#include <gtest/gtest.h>

namespace kasvel {
namespace {

TEST(ReminderDates, DaysFromTheStartToTheDueDate) {
  struct Case {
    const char* start;
    const char* due;
    long long days;
  };
  // Each case pairs two typed dates with the expected difference, which may be negative and
  // follows the leap rule for February. Dashes, slashes, leading zeros and blanks around the date
  // are accepted. An empty text, an impossible 30th of February, a word, or a date followed by a
  // word all fall back to the first day of year 100; for example, the empty start is 10 days
  // before its due date.
  const Case kCases[] = {
      {"2016年3月5日", "2016年3月5日", 0},
      {"2016年3月5日", "2016年3月4日", -1},
      {"2016年2月28日", "2016年3月1日", 2},   // a leap year
      {"2015年2月28日", "2015年3月1日", 1},
      {"2016年12月31日", "2017年1月1日", 1},
      {"2016-3-5", "2016/3/7", 2},
      {" 2016年03月05日 ", "2016年3月6日", 1},
      // Not a date: 1 January of the year 100.
      {"", "100年1月11日", 10},
      {"2016年2月30日", "100年1月2日", 1},
      {"明天", "100年1月1日", 0},
      {"2016年3月5日下午", "100年1月1日", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.start) + " -> " + c.due);
    EXPECT_EQ(reminder_days_between(c.start, c.due), c.days);
  }
}

TEST(ReminderLock, ALostCommitAnswerIsSettledByReadingTheRow) {
  struct Case {
    const char* name;
    DbCommitFault fault;
    ReminderSave saved;
    const char* stored;
  };
  // The first fault lets the commit land but loses the answer, so set_reminder_contacted must read
  // the row back and report Done. The second breaks the connection before the commit, so the row
  // keeps 未联系 and the call reports Failed.
  const Case kCases[] = {
      {"answer lost after the commit", DbCommitFault::LoseCommitAnswer, ReminderSave::Done, "已联系"},
      {"connection cut before the commit", DbCommitFault::BreakBeforeCommit, ReminderSave::Failed,
       "未联系"},
  };
  // One database for both cases; each case inserts a fresh row and looks up its own id.
  test::TestDatabase tdb;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    tdb.exec("insert into tixo set tixokssj='2016年8月1日',tixojssj='2016年8月11日',"
             "tixodh='A100',tixotxgl='未联系'");
    const std::string id = tdb.scalar("select max(tixoid) from tixo");
    // A fresh connection per case, so the armed fault hits only this case's commit.
    DbSlot store;
    store.replace(tdb.connect_store());
    store.get()->set_next_commit_fault(c.fault);
    EXPECT_EQ(set_reminder_contacted(store.get(), id, true), c.saved);
    EXPECT_EQ(tdb.scalar("select tixotxgl from tixo where tixoid=" + id), c.stored);
  }
}

}  // namespace
}  // namespace kasvel
