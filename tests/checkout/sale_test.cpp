// The sale as a plain value, without a till: the lines its observer is told
// about, the sums a new sale keeps, and the rules beside it.

#include "sale.h"
#include "sale_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kasvel {
namespace {

CartRow row(const char* id, const char* name, const char* price, const char* quantity) {
  CartRow r{};
  r[kGoodsIdColumn] = id;
  r[kNameColumn] = name;
  r[kBasePriceColumn] = price;
  r[kFactorColumn] = "1";
  r[kQuantityColumn] = quantity;
  r[kPointsColumn] = "1";
  return r;
}

// Records what the sale told, as the till would redraw it.
struct Journal : SaleObserver {
  std::vector<std::string> events;
  void line_added(int i) override { events.push_back("+" + std::to_string(i)); }
  void line_changed(int i) override { events.push_back("~" + std::to_string(i)); }
  void line_removed(int i) override { events.push_back("-" + std::to_string(i)); }
  void lines_cleared() override { events.push_back("cleared"); }
  void totals_changed() override { events.push_back("totals"); }
  void member_changed() override { events.push_back("member"); }
  void order_number_changed() override { events.push_back("order"); }
  void no_code_entry_changed() override { events.push_back("no-code"); }
};

TEST(SaleTest, AMergeDropsTheLaterLineAndChangesTheEarlierOneInPlace) {
  Sale sale;
  Journal journal;
  sale.set_observer(&journal);
  sale.add_line(row("1", "可乐", "3", "1"));
  sale.add_line(row("2", "雪碧", "2", "1"));
  sale.add_line(row("1", "可乐", "3", "1"));
  journal.events.clear();
  EXPECT_EQ(sale.merge(false), 0);
  EXPECT_EQ(journal.events, (std::vector<std::string>{"~0", "-2"}));
  ASSERT_EQ(sale.line_count(), 2);
  EXPECT_EQ(sale.lines()[0][kQuantityColumn], "2");
  sale.recalculate(0.5);
  EXPECT_EQ(sale.total_due(), "8");
  EXPECT_EQ(sale.item_count(), "3");
  EXPECT_EQ(sale.points_earned(), "4");
  EXPECT_EQ(sale.original_total(), "8");
  EXPECT_EQ(sale.total_text(), "￥8");
}

TEST(SaleTest, ANewSaleEmptiesLinesAndCustomsButKeepsTheLastSums) {
  Sale sale;
  sale.add_line(row("1", "可乐", "3", "2"));
  sale.recalculate(0);
  sale.add_line(row("2", "雪碧", "2", "1"));
  sale.customs().phone = "139";
  Journal journal;
  sale.set_observer(&journal);
  sale.start("20160101090507");
  // The window is told once that every line went, then the totals and the
  // number.
  EXPECT_EQ(journal.events, (std::vector<std::string>{"cleared", "totals", "order"}));
  EXPECT_TRUE(sale.empty());
  EXPECT_EQ(sale.customs().phone, "");
  EXPECT_EQ(sale.total_text(), "￥0");
  EXPECT_EQ(sale.item_count_text(), "共计 0 件商品");
  EXPECT_EQ(sale.total_due(), "6");
  EXPECT_EQ(sale.order_number(), "20160101090507");
  // A line added now is the only one, priced afresh.
  sale.add_line(row("3", "果汁", "4", "1"));
  sale.recalculate(0);
  EXPECT_EQ(sale.total_due(), "4");
  journal.events.clear();
  sale.start("20160101090508");
  EXPECT_EQ(journal.events, (std::vector<std::string>{"cleared", "totals", "order"}));
  sale.start("20160101090509");  // nothing to clear
  EXPECT_EQ(journal.events.back(), "order");
  EXPECT_EQ(journal.events.size(), 5u);
}

TEST(SaleRulesTest, SettleStepFollowsTheCustomsCategoryAndFlag) {
  const auto dir = std::filesystem::temp_directory_path() / "kasvel_sale_rules";
  std::filesystem::create_directories(dir);
  const ShopSettings settings(dir);
  struct Case {
    const char* category;
    const char* flag;
    const char* line_category;
    SettleStep step;
  };
  const Case kCases[] = {
      {"跨境", "真", "跨境", SettleStep::CustomsWindow},
      {"跨境", "假", "跨境", SettleStep::PaymentNoCustoms},
      {"跨境", "真", "饮料", SettleStep::Payment},
      {"", "真", "", SettleStep::Payment},  // no category set: no customs goods
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.category) + c.flag + c.line_category);
    settings.set_customs_category(c.category);
    settings.set_customs_id(c.flag);
    Sale sale;
    EXPECT_EQ(settle_step(sale, settings), SettleStep::Nothing);
    CartRow r = row("1", "奶粉", "100", "1");
    r[kCategoryColumn] = c.line_category;
    sale.add_line(r);
    EXPECT_EQ(settle_step(sale, settings), c.step);
  }
  std::filesystem::remove_all(dir);
}

TEST(SaleRulesTest, PaymentArithmetic) {
  EXPECT_EQ(change_of("100", "87.5"), "12.5");
  EXPECT_EQ(discounted("80", "0.95"), "76");
  EXPECT_EQ(rounded_to_whole("12.5"), "13");
  EXPECT_EQ(rounded_to_whole("-12.5"), "-13");
  EXPECT_TRUE(discount_factor_acceptable("0.1"));
  EXPECT_FALSE(discount_factor_acceptable("1.01"));
  EXPECT_FALSE(discount_factor_acceptable(""));
  EXPECT_EQ(check_payment("10", "", "0"), PaymentCheck::Incomplete);
  EXPECT_EQ(check_payment("10", "9.99", "-0.01"), PaymentCheck::TooLittleReceived);
  EXPECT_EQ(check_payment("-5", "0", "5"), PaymentCheck::Ok);  // a return pays out
}

}  // namespace
}  // namespace kasvel
