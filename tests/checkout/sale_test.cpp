// The sale as a plain value, without a till: an added line merged and
// priced, the member of the sale, the lines its observer is told about, the
// sums a new sale keeps, and the rules beside it.

#include "sale.h"
#include "sale_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kasvel {
namespace {

CartLine row(const char* id, const char* name, const char* price, const char* quantity) {
  CartLine r{};
  r.goods_id = id;
  r.name = name;
  r.base_price = price;
  r.factor = "1";
  r.quantity = quantity;
  r.points = "1";
  return r;
}

// Records what the sale told, as the till would redraw it.
struct Journal : SaleObserver {
  std::vector<std::string> events;
  void line_added(int i) override { events.push_back("+" + std::to_string(i)); }
  void line_changed(int i) override { events.push_back("~" + std::to_string(i)); }
  void line_removing(int) override {}
  void line_removed(int i) override { events.push_back("-" + std::to_string(i)); }
  void lines_cleared() override { events.push_back("cleared"); }
  void totals_changed() override { events.push_back("totals"); }
  void member_changed() override { events.push_back("member"); }
  void order_number_changed() override { events.push_back("order"); }
  void no_code_entry_changed() override { events.push_back("no-code"); }
};

TEST(SaleTest, AddingALineMergesAndPricesItInOneCall) {
  Sale sale;
  Journal journal;
  sale.set_observer(&journal);
  EXPECT_EQ(sale.add_line(row("1", "可乐", "3", "1"), false, 0.5), 0);
  EXPECT_EQ(sale.add_line(row("2", "雪碧", "2", "1"), false, 0.5), 1);
  journal.events.clear();
  // The same goods again goes into the earlier line, which is the one the
  // cashier is shown; the later line goes and the earlier one is priced.
  EXPECT_EQ(sale.add_line(row("1", "可乐", "3", "1"), false, 0.5), 0);
  EXPECT_EQ(journal.events, (std::vector<std::string>{"+2", "~0", "-2", "~0", "totals"}));
  ASSERT_EQ(sale.line_count(), 2);
  EXPECT_EQ(sale.lines()[0],
            (CartLine{"", "可乐", "3", "1", "2", "3", "6", "1", "", "", "3", ""}));
  EXPECT_EQ(sale.lines()[1].subtotal, "2");
  EXPECT_EQ(sale.total_due(), "8");
  EXPECT_EQ(sale.item_count(), "3");
  EXPECT_EQ(sale.points_earned(), "4");
  EXPECT_EQ(sale.original_total(), "8");
  EXPECT_EQ(total_text(sale), "￥8");
  EXPECT_EQ(item_count_text(sale), "共计 3 件商品");
  // In return mode goods entered at 0 go back as one item.
  EXPECT_EQ(sale.add_line(row("3", "果汁", "4", "0"), true, 0.5), 2);
  EXPECT_EQ(sale.lines()[2].quantity, "-1");
  EXPECT_EQ(sale.lines()[2].subtotal, "-4");
  EXPECT_EQ(sale.total_due(), "4");
  // Sums pass through the number form: 0.1 + 0.2 is summed as 0.3.
  Sale fractions;
  fractions.add_line(row("1", "a", "0.1", "1"), false, 0);
  fractions.add_line(row("2", "b", "0.2", "1"), false, 0);
  EXPECT_EQ(fractions.total_due().text(), "0.3");
}

// Whatever changes the sale, its totals and points are those of its lines
// at once: no caller sums or prices after it.
TEST(SaleTest, EveryChangeLeavesTheSalePricedAndSummed) {
  Sale sale;
  auto totals = [&sale] {
    return sale.item_count().text() + "/" + sale.total_due().text() + "/" +
           sale.points_earned().text();
  };
  sale.add_line(row("1", "可乐", "3", "2"), false, 1);
  sale.add_line(row("2", "雪碧", "2", "1"), false, 1);
  sale.add_line(row("3", "果汁", "4", "1"), false, 1);
  EXPECT_EQ(totals(), "4/12/12");
  sale.customs().phone = "139";

  // Removed: the line's items, money and points go with it.
  sale.remove_line(1);
  EXPECT_EQ(totals(), "3/10/10");

  // Edited by hand: the figures as set, the points from the new subtotal.
  LineEdit edit;
  edit.factor = "1";
  edit.price = "2.5";  // a reduction of 0.5 typed as the price
  edit.quantity = "4";
  edit.subtotal = "10";
  sale.edit_line(0, edit, 1);
  EXPECT_EQ(sale.lines()[0].price, "2.5");
  EXPECT_EQ(sale.lines()[0].points, "10");
  EXPECT_EQ(totals(), "5/14/14");
  // The factor that keeps the hand-set price survives the next pricing.
  sale.recalculate(1);
  EXPECT_EQ(totals(), "5/14/14");

  // One factor for all but the gifts, priced and summed once.
  sale.edit_line(1, {.gift = true, .factor = "1", .price = "4", .quantity = "1", .subtotal = "4"}, 1);
  EXPECT_EQ(sale.lines()[1].name, "[赠品]果汁");
  EXPECT_EQ(totals(), "5/10/10");
  sale.set_uniform_factor("0.5", 1);
  EXPECT_EQ(sale.lines()[0].factor, "0.5");
  EXPECT_EQ(sale.lines()[1].factor, "0");
  EXPECT_EQ(totals(), "5/6/6");

  // A whole cart put in: priced and summed.
  sale.set_lines({row("4", "面包", "5", "2"), row("5", "牛奶", "3", "1")}, 2);
  EXPECT_EQ(sale.lines()[0].subtotal, "10");
  EXPECT_EQ(totals(), "3/13/26");

  // The last line gone drops the sale and its buyer's customs data.
  EXPECT_EQ(sale.customs().phone, "139");
  sale.remove_line(0);
  EXPECT_EQ(sale.customs().phone, "139");
  sale.remove_line(0);
  EXPECT_EQ(sale.customs().phone, "");
  EXPECT_EQ(item_count_text(sale), "共计 0 件商品");
  EXPECT_EQ(total_text(sale), "￥0");
}

TEST(SaleTest, TheMemberIsNoneUntilOneIsLookedUpAndAfterTheReset) {
  const auto dir = std::filesystem::temp_directory_path() / "kasvel_sale_member";
  std::filesystem::create_directories(dir);
  const ShopSettings settings(dir);
  Sale sale;
  auto shown = [&sale] {
    const TicketMember m = ticket_member(sale);
    return m.name + "|" + m.card + "|" + m.member_class + "|" + m.balance + "|" + m.points;
  };
  auto filed = [&] {
    const SaleHeader h = sale_header(sale, "", "", settings);
    return h.member_name + "|" + h.card_number + "|" + h.member_class + "|" + h.member_balance +
           "|" + h.member_points + "|" + h.member_id;
  };
  EXPECT_FALSE(sale.member().has_value());
  EXPECT_FALSE(sale.member_loaded());
  EXPECT_EQ(sale.member_discount(), "1");
  EXPECT_EQ(shown(), "姓名||普通客户|0|0");
  // A card typed but not found is no member.
  sale.set_member_card("8001");
  EXPECT_FALSE(sale.member_loaded());
  EXPECT_EQ(filed(), "姓名|8001|普通客户|0|0|");
  sale.set_member(SaleMember{"17", "王芳", "金卡", "100.50", "25"});
  sale.set_member_discount("0.9");
  EXPECT_TRUE(sale.member_loaded());
  EXPECT_EQ(sale.member_id(), "17");
  EXPECT_EQ(shown(), "王芳|8001|金卡|100.50|25");
  EXPECT_EQ(filed(), "王芳|8001|金卡|100.50|25|17");
  // A member is a member, whatever their class is called: the text the till
  // shows for nobody decides nothing.
  Member ordinary;
  ordinary.id = "18";
  ordinary.name = "李四";
  ordinary.member_class = "普通客户";
  sale.set_member(member_of_sale(ordinary));
  EXPECT_TRUE(sale.member_loaded());
  EXPECT_EQ(sale.member_id(), "18");
  sale.reset_member();
  EXPECT_FALSE(sale.member().has_value());
  EXPECT_EQ(sale.member_card(), "");
  EXPECT_EQ(sale.member_discount(), "1");
  EXPECT_EQ(filed(), "姓名||普通客户|0|0|");
  std::filesystem::remove_all(dir);
}

TEST(SaleTest, ANewSaleEmptiesLinesAndCustomsButKeepsTheLastSums) {
  Sale sale;
  sale.add_line(row("1", "可乐", "3", "2"), false, 0);
  sale.set_lines({sale.lines()[0], row("2", "雪碧", "2", "1")}, 0);
  sale.customs().phone = "139";
  Journal journal;
  sale.set_observer(&journal);
  sale.start("20160101090507");
  // The window is told once that every line went, then the totals and the
  // number.
  EXPECT_EQ(journal.events, (std::vector<std::string>{"cleared", "totals", "order"}));
  EXPECT_TRUE(sale.empty());
  EXPECT_EQ(sale.customs().phone, "");
  EXPECT_EQ(total_text(sale), "￥0");
  EXPECT_EQ(item_count_text(sale), "共计 0 件商品");
  EXPECT_EQ(sale.total_due(), "8");
  EXPECT_EQ(sale.order_number(), "20160101090507");
  // A line added now is the only one, priced afresh.
  sale.add_line(row("3", "果汁", "4", "1"), false, 0);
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
    CartLine r = row("1", "奶粉", "100", "1");
    r.category = c.line_category;
    sale.add_line(r, false, 0);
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
