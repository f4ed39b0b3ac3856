/*
 * Exercises the member and member-class functions against a fresh test database per test, seeding
 * rows with raw inserts into xzhy (members) and hyfl (classes). Most tests are table-driven: each
 * case runs under SCOPED_TRACE so a failure names its input. Look-ups report Found::Yes, No or
 * Failed, and card-holder resolution reports One, Several, None or Failed. Across the tests, a
 * null database handle yields Failed or false rather than No, so callers can tell a broken
 * connection from a missing row.
 */
#include "members.h"
#include "test_services.h"

#include <gtest/gtest.h>

namespace kasvel {
namespace {

using namespace test;

// Card look-ups ignore letter case but otherwise need the whole card: % and _ are plain
// characters, so a pattern only finds a card spelt exactly that way. A quoted injection string
// also finds nothing.
TEST(MemberLookupTest, CardsAndClassesAreMatchedWhole) {
  TestDatabase tdb;
  TestServices s(tdb);
  tdb.exec("insert into xzhy set hykh6='A100', hyfl6='金卡', hyxm6='张三', ye6='50', jf6='7'");
  tdb.exec("insert into xzhy set hykh6='a100', hyfl6='银卡', hyxm6='李四'");
  tdb.exec("insert into xzhy set hykh6='A100', hyfl6='银卡', hyxm6='王五'");
  tdb.exec("insert into xzhy set hykh6='A1%', hyxm6='百分'");
  tdb.exec("insert into hyfl set flmc5='金卡', hyzk5='0.8'");
  // A class name with a trailing blank, and a different factor, must not be taken for 金卡; the
  // expected factor 0.8 shows it is skipped.
  tdb.exec("insert into hyfl set flmc5='金卡 ', hyzk5='0.5'");
  const DbHandle db = s.databases.store_db;

  struct Case {
    const char* card;
    Found found;
    const char* name;
  };
  // 张三 and 王五 both hold A100, and 李四 holds a100. 张三 was inserted first, so the lowest id wins for
  // either spelling.
  const Case cases[] = {
      {"A100", Found::Yes, "张三"},  // the lowest id of two
      {"a100", Found::Yes, "张三"},  // letter case does not count, as in every look-up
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

  MemberClassLookup gold = find_member_class(db, "金卡");
  EXPECT_EQ(gold.found, Found::Yes);
  EXPECT_EQ(gold.member_class.factor, "0.8");
  EXPECT_EQ(find_member_class(db, "铜卡").found, Found::No);
  // A null handle gives Failed, not No, even for a card that exists.
  EXPECT_EQ(find_member_by_card(nullptr, "A100").found, Found::Failed);
}

TEST(MemberLookupTest, PhonesAndIdNumbersAreMatchedWhole) {
  TestDatabase tdb;
  TestServices s(tdb);
  tdb.exec("insert into xzhy set hykh6='C1', hyxm6='张三', hydh6='13900000001', hysr6='110101X'");
  tdb.exec("insert into xzhy set hykh6='C2', hyxm6='李四', hydh6='13900000001', hysr6='110101x'");
  tdb.exec("insert into xzhy set hykh6='C3', hyxm6='王五', hydh6='', hysr6=''");
  tdb.exec("insert into xzhy set hykh6='C4', hyxm6='百分', hydh6='139%', hysr6='1_1'");
  const DbHandle db = s.databases.store_db;

  struct Case {
    // A plain function pointer lets one case table drive both the phone and the id-number look-up,
    // which share this signature.
    MemberLookup (*find)(const DbHandle&, std::string_view);
    const char* text;
    Found found;
    const char* name;
  };
  // An empty phone must not match 王五, whose phone is empty; the look-up treats empty input as no
  // match.
  const Case cases[] = {
      {find_member_by_phone, "13900000001", Found::Yes, "张三"},  // shared: the lowest id
      {find_member_by_phone, "1390000000", Found::No, ""},
      {find_member_by_phone, "139%", Found::Yes, "百分"},
      {find_member_by_phone, "%", Found::No, ""},
      {find_member_by_phone, "", Found::No, ""},  // not the member without a phone
      {find_member_by_id_number, "110101x", Found::Yes, "张三"},  // either case: the lowest id
      {find_member_by_id_number, "110101X", Found::Yes, "张三"},
      {find_member_by_id_number, "1_1", Found::Yes, "百分"},
      {find_member_by_id_number, "121", Found::No, ""},
      {find_member_by_id_number, "", Found::No, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MemberLookup m = c.find(db, c.text);
    EXPECT_EQ(m.found, c.found);
    EXPECT_EQ(m.member.name, c.name);
  }

  // The row-id look-up trims surrounding blanks but rejects any extra text, so the appended
  // condition matches nothing.
  const std::string id = tdb.scalar("select xzhyid6 from xzhy where hykh6='C2'");
  EXPECT_EQ(find_member_by_id(db, id).member.name, "李四");
  EXPECT_EQ(find_member_by_id(db, " " + id + " ").member.name, "李四");
  EXPECT_EQ(find_member_by_id(db, id + " or 1=1").found, Found::No);
  EXPECT_EQ(find_member_by_id(db, "").found, Found::No);
  EXPECT_EQ(find_member_by_id(db, "99999").found, Found::No);
}

// When several members share a card in any letter case, the id already chosen decides. It stands
// only if it is one of the holders; otherwise the result is Several. A card with a single holder
// ignores the chosen id.
TEST(MemberLookupTest, ASharedCardStandsForTheMemberAlreadyChosenOrForNobody) {
  TestDatabase tdb;
  TestServices s(tdb);
  tdb.exec("insert into xzhy set hykh6='VIP8001', hyxm6='甲'");
  tdb.exec("insert into xzhy set hykh6='vip8001', hyxm6='乙'");
  tdb.exec("insert into xzhy set hykh6='VIP8002', hyxm6='丙'");
  const DbHandle db = s.databases.store_db;
  const std::string first = tdb.scalar("select xzhyid6 from xzhy where hyxm6='甲'");
  const std::string second = tdb.scalar("select xzhyid6 from xzhy where hyxm6='乙'");
  const std::string other = tdb.scalar("select xzhyid6 from xzhy where hyxm6='丙'");

  struct Case {
    const char* card;
    std::string known_id;
    CardHolder result;
    const char* name;
  };
  // The chosen id is also trimmed, so a leading blank before the second holder's id still selects
  // 乙.
  const Case cases[] = {
      {"VIP8001", second, CardHolder::One, "乙"},
      {"VIP8001", first, CardHolder::One, "甲"},
      {"Vip8001", " " + second, CardHolder::One, "乙"},
      {"VIP8001", "", CardHolder::Several, ""},        // nobody chosen yet
      {"VIP8001", other, CardHolder::Several, ""},     // chosen, but not a holder
      {"VIP8001", second + " or 1=1", CardHolder::Several, ""},
      {"vip8002", "", CardHolder::One, "丙"},
      {"vip8002", first, CardHolder::One, "丙"},       // the card's only holder
      {"VIP800_", second, CardHolder::None, ""},
      {"", second, CardHolder::None, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.card) + " / " + c.known_id);
    const CardHolderLookup found = find_card_holder(db, c.card, c.known_id);
    EXPECT_EQ(found.result, c.result);
    EXPECT_EQ(found.member.name, c.name);
  }
  EXPECT_EQ(find_card_holder(nullptr, "VIP8001", first).result, CardHolder::Failed);
}

TEST(MemberLookupTest, TheTillGetsTheCardHolderAndTheirClassFromOneStatement) {
  TestDatabase tdb;
  TestServices s(tdb);
  tdb.exec("insert into hyfl set flmc5='金卡', hyzk5='0.8'");
  tdb.exec("insert into hyfl set flmc5='金卡', hyzk5='0.7'");  // names are not unique
  tdb.exec("insert into hyfl set flmc5='Gold', hyzk5='0.9'");
  tdb.exec("insert into hyfl set flmc5='gold', hyzk5='0.6'");
  tdb.exec("insert into hyfl set flmc5='银卡 ', hyzk5='0.5'");
  tdb.exec("insert into xzhy set hykh6='A1', hyfl6='金卡', hyxm6='甲', ye6='50.50', jf6='7'");
  tdb.exec("insert into xzhy set hykh6='A2', hyfl6='gold', hyxm6='乙'");
  tdb.exec("insert into xzhy set hykh6='A3', hyfl6='银卡', hyxm6='丙'");
  tdb.exec("insert into xzhy set hykh6='A4', hyfl6='无此类', hyxm6='丁'");
  tdb.exec("insert into xzhy set hykh6='S1', hyfl6='金卡', hyxm6='戊'");
  tdb.exec("insert into xzhy set hykh6='s1', hyfl6='gold', hyxm6='己'");
  const DbHandle db = s.databases.store_db;
  const std::string shared = tdb.scalar("select xzhyid6 from xzhy where hyxm6='己'");

  struct Case {
    const char* card;
    std::string known_id;
    CardHolder result;
    Found found_class;
    const char* factor;
  };
  // Class names match with letter case and trailing blanks counted: 乙's class gold picks 0.6, not
  // Gold's 0.9, and 银卡 misses '银卡 '. With several holders and none chosen, or no holder at all, no
  // class is read and found_class is Failed.
  const Case cases[] = {
      {"A1", "", CardHolder::One, Found::Yes, "0.8"},     // the lowest id of two classes
      {"a2", "", CardHolder::One, Found::Yes, "0.6"},     // the class of its own letter case
      {"A3", "", CardHolder::One, Found::No, ""},         // trailing blanks count
      {"A4", "", CardHolder::One, Found::No, ""},         // no class row
      {"S1", shared, CardHolder::One, Found::Yes, "0.6"},
      {"S1", "", CardHolder::Several, Found::Failed, ""},  // no class read
      {"nobody", "", CardHolder::None, Found::Failed, ""},
      {"A%", "", CardHolder::None, Found::Failed, ""},
      {"", shared, CardHolder::None, Found::Failed, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.card) + " / " + c.known_id);
    // The statement counter shows exactly one statement is sent for any non-empty card, whatever
    // the outcome, and none for an empty card.
    const std::uint64_t sent = db->statements_sent();
    const CardHolderWithClass got = find_card_holder_with_class(db, c.card, c.known_id);
    EXPECT_EQ(db->statements_sent() - sent, *c.card ? 1u : 0u);
    EXPECT_EQ(got.holder.result, c.result);
    EXPECT_EQ(got.member_class.found, c.found_class);
    EXPECT_EQ(got.member_class.member_class.factor, c.factor);
    // The same member and class as the card's holder and then their class.
    const CardHolderLookup holder = find_card_holder(db, c.card, c.known_id);
    EXPECT_EQ(got.holder.member.id, holder.member.id);
    EXPECT_EQ(got.holder.member.balance, holder.member.balance);
    // Classes are compared only with a single holder, because only then does the two-step path
    // read a class.
    if (holder.result == CardHolder::One) {
      const MemberClassLookup own = find_member_class(db, holder.member.member_class);
      EXPECT_EQ(got.member_class.found, own.found);
      EXPECT_EQ(got.member_class.member_class.id, own.member_class.id);
    }
  }
  const CardHolderWithClass first = find_card_holder_with_class(db, "A1", "");
  EXPECT_EQ(first.holder.member.name, "甲");
  EXPECT_EQ(first.holder.member.balance, "50.50");
  EXPECT_EQ(first.member_class.member_class.name, "金卡");
  EXPECT_EQ(find_card_holder_with_class(nullptr, "A1", "").holder.result, CardHolder::Failed);
}

// Registration stores a new member with balance and points of zero. A quote and a backslash in the
// input come back unchanged, and a card already in use is accepted again, leaving two rows.
TEST(MemberLookupTest, RegistrationStartsWithNothingOnTheCard) {
  TestDatabase tdb;
  TestServices s(tdb);
  const DbHandle db = s.databases.store_db;
  NewMember m{"VIP1", "金卡", "张'三", "139", "110", "北京\\路"};
  ASSERT_TRUE(insert_member(db, m));
  ASSERT_TRUE(insert_member(db, m));  // a card already given out is added again
  EXPECT_EQ(tdb.scalar("select count(*) from xzhy where hykh6='VIP1'"), "2");
  MemberLookup found = find_member_by_card(db, "VIP1");
  EXPECT_EQ(found.member.name, "张'三");
  EXPECT_EQ(found.member.address, "北京\\路");
  EXPECT_EQ(found.member.balance, "0");
  EXPECT_EQ(found.member.points, "0");
  EXPECT_FALSE(insert_member(nullptr, m));
}

// A valid factor is a plain positive decimal. Surrounding blanks are trimmed and full-width digits
// accepted, and values above 1 pass. Zero in any form, a sign, a second dot, a hex prefix and
// trailing text all fail.
TEST(MemberClassTest, AFactorIsANumberAboveZero) {
  struct Case {
    const char* factor;
    bool valid;
  };
  const Case cases[] = {
      {"0.8", true},  {"1", true},     {" 0.95 ", true}, {"０.８", true}, {"1.2", true},
      {"", false},    {"abc", false},  {"8折", false},   {"0", false},    {"0.00", false},
      {"-0.8", false}, {"0.8.1", false}, {"0x1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    EXPECT_EQ(member_class_factor_valid(c.factor), c.valid);
  }
}

TEST(MemberClassTest, ClassesAreAddedListedFoundAndChangedById) {
  TestDatabase tdb;
  TestServices s(tdb);
  const DbHandle db = s.databases.store_db;
  ASSERT_TRUE(add_member_class(db, "白金卡", "0.7"));
  ASSERT_TRUE(add_member_class(db, "金卡", "0.8"));
  ASSERT_TRUE(add_member_class(db, "金卡", "0.9"));  // names are not unique
  // Adding a class does not check its factor, so a factor that fails member_class_factor_valid is
  // still stored.
  ASSERT_TRUE(add_member_class(db, "银卡", "八折"));  // stored as typed

  // The list comes back in insertion order here: index 1 is the first 金卡 and index 3 is 银卡.
  auto classes = all_member_classes(db);
  ASSERT_TRUE(classes);
  ASSERT_EQ(classes->size(), 4u);
  EXPECT_EQ((*classes)[1].name, "金卡");
  EXPECT_EQ((*classes)[3].factor, "八折");

  // A name contained in another finds only its own class, the lowest id.
  MemberClassLookup gold = find_member_class(db, "金卡");
  ASSERT_EQ(gold.found, Found::Yes);
  EXPECT_EQ(gold.member_class.factor, "0.8");
  EXPECT_EQ(find_member_class(db, "卡").found, Found::No);
  EXPECT_EQ(find_member_class(db, "%").found, Found::No);

  struct Case {
    std::string id;
    RowChange result;
  };
  // Changes go by row id only. An empty id sends nothing, and an id with extra SQL is not found,
  // so both give NoRow, the same as a deleted row.
  const Case cases[] = {
      {gold.member_class.id, RowChange::Done},
      {"", RowChange::NoRow},       // no class chosen: nothing is sent
      {"99999", RowChange::NoRow},  // deleted meanwhile
      {"1 or 1=1", RowChange::NoRow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(change_member_class(db, c.id, "金卡", "0.75"), c.result);
  }
  // Only the first 金卡, the one found above, changes from 0.8 to 0.75. The second 金卡 keeps 0.9 even
  // though the names are equal.
  EXPECT_EQ(tdb.scalar("select group_concat(hyzk5 order by hyflid) from hyfl"), "0.7,0.75,0.9,八折");
  EXPECT_EQ(change_member_class(nullptr, gold.member_class.id, "金卡", "1"), RowChange::Failed);
  // Listing on a null handle yields a result that tests false, rather than an empty list.
  EXPECT_FALSE(all_member_classes(nullptr));
}

}  // namespace
}  // namespace kasvel
