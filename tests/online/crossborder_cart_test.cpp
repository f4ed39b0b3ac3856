// The cross-border cart's rules without a window: merging repeated goods,
// subtotals and sums as number texts, the scanned link's id, the fee id.

#include "crossborder_cart.h"
#include "crossborder_tiles.h"
#include "manual_clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>

namespace kasvel {
namespace {

// The goods fields are id, name, price, a code and a picture path; tile_text and picture_address
// below read the id, name, price and path.
const ShopGoods kMilk{"12", "奶粉", "89.00", "SN12", "images/12.jpg"};
const ShopGoods kSoap{"7", "香皂", "5.5", "SN7", ""};

TEST(CrossBorderCart, RepeatedGoodsRaiseTheEarlierLine) {
  CrossBorderCart cart;
  int changes = 0;
  cart.set_on_change([&] { ++changes; });
  // The second argument tells a picked tile (true) from a scan (false). The resulting line holds
  // id, name, quantity, price, subtotal and code.
  cart.add_line(crossborder_line(kMilk, true));
  // Scanned later: no code, but the tile's line stays and counts it.
  cart.add_line(crossborder_line(kMilk, false));
  ASSERT_EQ(cart.lines().size(), 1u);
  // The merged line keeps the first line's code and price; its subtotal is 2 × 89.00 = 178,
  // written without trailing zeros.
  EXPECT_EQ(cart.lines()[0], (CrossBorderLine{"12", "奶粉", "2", "89.00", "178", "SN12"}));
  EXPECT_EQ(cart.item_count_text(), "共计 2 件商品");
  EXPECT_EQ(cart.total_text(), "178 元");
  EXPECT_GT(changes, 0);
}

TEST(CrossBorderCart, EveryChangeLeavesTheCartPricedAndSummedBeforeItIsShown) {
  // One cart changed step after step as the panel and its windows change it,
  // nobody pricing it again: after each step, and already when the panel is
  // told to show it, every line is priced and the sums are right.
  struct Case {
    const char* change;
    std::function<void(CrossBorderCart&)> make;
    std::vector<std::string> subtotals;
    const char* count;
    const char* total;
  };
  const Case kCases[] = {
      {"goods picked", [](CrossBorderCart& c) { c.add_line(crossborder_line(kMilk, true)); },
       {"89"}, "共计 1 件商品", "89 元"},
      {"the same goods scanned", [](CrossBorderCart& c) { c.add_line(crossborder_line(kMilk, false)); },
       {"178"}, "共计 2 件商品", "178 元"},
      {"other goods", [](CrossBorderCart& c) { c.add_line(crossborder_line(kSoap, true)); },
       {"178", "5.5"}, "共计 3 件商品", "183.5 元"},
      {"an other fee", [](CrossBorderCart& c) { c.add_line({"a1b2c", "邮费", "1", "12.5", "", "无"}); },
       {"178", "5.5", "12.5"}, "共计 4 件商品", "196 元"},
      {"a line edited", [](CrossBorderCart& c) { c.set_quantity_and_price(1, "3", "4.5"); },
       {"178", "13.5", "12.5"}, "共计 6 件商品", "204 元"},
      {"a line removed", [](CrossBorderCart& c) { c.remove_line(0); },
       {"13.5", "12.5"}, "共计 4 件商品", "26 元"},
      {"the order number renewed", [](CrossBorderCart& c) { c.set_order_number("3"); },
       {"13.5", "12.5"}, "共计 4 件商品", "26 元"},
      {"cleared", [](CrossBorderCart& c) { c.start_order("4"); }, {}, "共计 0 件商品", "0 元"},
      {"goods after clearing", [](CrossBorderCart& c) { c.add_line(crossborder_line(kSoap, false)); },
       {"5.5"}, "共计 1 件商品", "5.5 元"},
  };
  CrossBorderCart cart;
  std::vector<std::string> shown;  // what the panel would draw at the last change
  // Reads the sums and subtotals inside the change callback, so a cart that priced itself only
  // after calling back would show stale values here.
  cart.set_on_change([&] {
    shown = {cart.item_count_text(), cart.total_text()};
    for (const CrossBorderLine& line : cart.lines()) shown.push_back(line.subtotal);
  });
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.change);
    c.make(cart);
    std::vector<std::string> subtotals;
    for (const CrossBorderLine& line : cart.lines()) subtotals.push_back(line.subtotal);
    EXPECT_EQ(subtotals, c.subtotals);
    EXPECT_EQ(cart.item_count_text(), c.count);
    EXPECT_EQ(cart.total_text(), c.total);
    std::vector<std::string> expected_shown = {c.count, c.total};
    expected_shown.insert(expected_shown.end(), c.subtotals.begin(), c.subtotals.end());
    EXPECT_EQ(shown, expected_shown);
  }
  // The bare amount, without the " 元" that total_text adds.
  EXPECT_EQ(cart.total_amount(), "5.5");
}

TEST(CrossBorderCart, SumsAndMergesFollowTheNumberRules) {
  struct Case {
    const char* name;
    std::vector<CrossBorderLine> lines;  // added in this order
    std::vector<std::string> quantities;
    std::string count;
    std::string total;
  };
  // Traced: merging counts the earlier 2.5 as 2, so adding the goods again gives 3 and 3 × 10 =
  // 30. "１２" counts as 12, giving 13. Text that is no number keeps its text but counts 0 in the
  // count and the total, and a price of "abc" makes its subtotal 0.
  const Case kCases[] = {
      {"empty cart", {}, {}, "共计 0 件商品", "0 元"},
      {"two goods at 89.00 total without trailing zeros",
       {{"1", "甲", "1", "89.00", "", ""}, {"2", "乙", "1", "89.00", "", ""}},
       {"1", "1"},
       "共计 2 件商品",
       "178 元"},
      {"an edited 2.5 becomes 3 when the goods comes again",
       {{"1", "甲", "2.5", "10", "", ""}, {"1", "甲", "1", "10", "", ""}},
       {"3"},
       "共计 3 件商品",
       "30 元"},
      {"full-width digits count as digits when merging",
       {{"1", "甲", "１２", "1", "", ""}, {"1", "甲", "1", "1", "", ""}},
       {"13"},
       "共计 13 件商品",
       "13 元"},
      {"a quantity that is no number counts as 0",
       {{"1", "甲", "几个", "10", "", ""}, {"2", "乙", "1", "abc", "", ""}},
       {"几个", "1"},
       "共计 1 件商品",
       "0 元"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CrossBorderCart cart;
    for (const CrossBorderLine& line : c.lines) cart.add_line(line);
    std::vector<std::string> quantities;
    for (const CrossBorderLine& line : cart.lines()) quantities.push_back(line.quantity);
    EXPECT_EQ(quantities, c.quantities);
    EXPECT_EQ(cart.item_count_text(), c.count);
    EXPECT_EQ(cart.total_text(), c.total);
  }
}

TEST(CrossBorderCart, EditsAndRemovalsOfLinesThatAreNotThereChangeNothing) {
  CrossBorderCart cart;
  cart.start_order("2016811620301234");
  cart.add_line(crossborder_line(kMilk, true));
  cart.add_line(crossborder_line(kSoap, true));
  const auto before = cart.lines();
  // Negative indexes and indexes at or past the end are ignored by both calls.
  cart.remove_line(-1);
  cart.remove_line(2);
  cart.set_quantity_and_price(-1, "9", "9");
  cart.set_quantity_and_price(5, "9", "9");
  EXPECT_EQ(cart.lines(), before);
  cart.set_quantity_and_price(1, "4", "1.25");
  EXPECT_EQ(cart.lines()[1].subtotal, "5");
  EXPECT_EQ(cart.total_text(), "94 元");
  cart.remove_line(0);
  EXPECT_EQ(cart.total_text(), "5 元");
  EXPECT_EQ(cart.order_number(), "2016811620301234");
  cart.start_order("2");
  EXPECT_TRUE(cart.empty());
  EXPECT_EQ(cart.order_number(), "2");
}

TEST(CrossBorderCart, OnlyDigitsAfterTheLastIdMarkOfAScanAreAnId) {
  struct Case {
    const char* scanned;
    std::optional<std::string> id;
  };
  // Traced: only a run of digits after the last "?id=" that reaches the end of the text is an id.
  // Anything after the digits, a sign, a pattern character or no digits at all gives no id, and so
  // does text without "?id=".
  const Case kCases[] = {
      {"https://shop.example/goods.php?id=12", "12"},
      {"?id=7", "7"},
      {"a?id=1&b?id=34", "34"},
      {"12", std::nullopt},
      {"", std::nullopt},
      {"?id=", std::nullopt},
      {"?id=%", std::nullopt},
      {"?id=1%", std::nullopt},
      {"?id=_", std::nullopt},
      {"?id=1' or '1'='1", std::nullopt},
      {"?id=12&from=app", std::nullopt},
      {"?id=-3", std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.scanned);
    EXPECT_EQ(scanned_goods_id(c.scanned), c.id);
  }
}

TEST(CrossBorderCart, NumbersOfOrdersAndFeesFollowTheClock) {
  test::ManualClock clock({2016, 8, 11, 6, 20, 30});
  // The order number is the clock's fields without leading zeros followed by five digits.
  EXPECT_TRUE(std::regex_match(new_crossborder_order_number(clock), std::regex("201681162030[0-9]{5}")));
  const std::string fee = new_fee_id(clock);
  // The fee id is a letter and a digit, then the clock's hour, minute and second without leading
  // zeros (6, 20 and 30 give 62030), then a letter.
  EXPECT_TRUE(std::regex_match(fee, std::regex("[a-z][0-9]62030[a-z]"))) << fee;
}

TEST(CrossBorderTiles, PagesStepBetweenTheEnds) {
  CrossBorderPaging paging;
  // Traced: pages hold five tiles, so 12 tiles make 3 pages, 10 make 2 and 0 make none. next
  // returns the start index of the next page; past the last page it returns nothing and leaves
  // next_page at 4, and previous then returns the start of page 2.
  paging.reset(12);
  EXPECT_EQ(paging.page_count, 3);
  EXPECT_EQ(paging.previous(), std::nullopt);  // nothing shown yet
  EXPECT_EQ(paging.next(), 0);
  EXPECT_EQ(paging.previous(), std::nullopt);  // on page 1
  EXPECT_EQ(paging.next(), 5);
  EXPECT_EQ(paging.next(), 10);
  EXPECT_EQ(paging.next(), std::nullopt);  // past page 3
  EXPECT_EQ(paging.next_page, 4);
  EXPECT_EQ(paging.prev_start, 5);
  EXPECT_EQ(paging.previous(), 5);
  EXPECT_EQ(paging.next(), 10);  // page 3 again
  paging.reset(10);
  EXPECT_EQ(paging.page_count, 2);
  paging.reset(0);
  EXPECT_EQ(paging.page_count, 0);
  EXPECT_EQ(paging.next(), std::nullopt);
}

TEST(CrossBorderTiles, TileTextsCarryTheIdAndThePrice) {
  EXPECT_EQ(tile_text(kMilk), "12#*#奶粉\r\n售价：89.00元");
  // The base and the path are joined with '/', so an empty base leaves a leading slash.
  EXPECT_EQ(picture_address("http://shop", "images/12.jpg"), "http://shop/images/12.jpg");
  EXPECT_EQ(picture_address("", "images/12.jpg"), "/images/12.jpg");
}

}  // namespace
}  // namespace kasvel
