#include "members.h"
#include "test_services.h"

#include <gtest/gtest.h>

namespace kasvel {
namespace {

using namespace test;

TEST(MemberLookupTest, CardsAndClassesAreMatchedExactly) {
  TestDatabase tdb;
  TestServices s(tdb);
  tdb.exec("insert into xzhy set hykh6='A100', hyfl6='金卡', hyxm6='张三', ye6='50', jf6='7'");
  tdb.exec("insert into xzhy set hykh6='a100', hyfl6='银卡', hyxm6='李四'");
  tdb.exec("insert into xzhy set hykh6='A100', hyfl6='银卡', hyxm6='王五'");
  tdb.exec("insert into xzhy set hykh6='A1%', hyxm6='百分'");
  tdb.exec("insert into hyfl set flmc5='金卡', hyzk5='0.8'");
  tdb.exec("insert into hyfl set flmc5='金卡 ', hyzk5='0.5'");
  const DbHandle db = s.databases.store_db;

  struct Case {
    const char* card;
    Found found;
    const char* name;
  };
  const Case cases[] = {
      {"A100", Found::Yes, "张三"},  // the lowest id of two
      {"a100", Found::Yes, "李四"},  // letter case counts
      {"A1%", Found::Yes, "百分"},
      {"A%", Found::No, ""},        // a pattern matches only itself
      {"A10_", Found::No, ""},
      {"", Found::No, ""},
      {"x' or '1'='1", Found::No, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    MemberLookup m = find_member_by_card(db, c.card);
    EXPECT_EQ(m.found, c.found);
    EXPECT_EQ(m.member.name, c.name);
  }
  EXPECT_EQ(find_member_by_card(db, "A100").member.balance, "50");

  ClassDiscount gold = member_class_discount(db, "金卡");
  EXPECT_EQ(gold.found, Found::Yes);
  EXPECT_EQ(gold.factor, "0.8");
  EXPECT_EQ(member_class_discount(db, "铜卡").found, Found::No);
  EXPECT_EQ(find_member_by_card(nullptr, "A100").found, Found::Failed);
}

}  // namespace
}  // namespace kasvel
