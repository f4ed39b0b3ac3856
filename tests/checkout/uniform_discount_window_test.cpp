/*
 * Tests the till's uniform-discount dialog: which factor texts the rule accepts, how an accepted
 * factor rewrites the cart lines and the total label, that a many-line discount reaches the
 * customer display once, and how refused factors and an empty cart are handled. Each fixture test
 * fills the sale, sets `opener.on_open` to type into and click the dialog as soon as it opens,
 * then runs the step through TillProbe and reads the cart cells back.
 */
#include "cashier_fixture.h"
#include "cart_lines.h"
#include "display_line.h"
#include "till_probe.h"
#include "text_box.h"
#include "uniform_discount_window.h"

#include <QLabel>
#include <QPushButton>

namespace kasvel {
namespace {

using namespace test;

// Only the name, base price, factor and quantity vary between lines; every other cell is fixed.
CartLine line(const std::string& name, const char* base, const char* factor, const char* quantity) {
  return {"6901", name, base, factor, quantity, "", "", "7", "50", "1", "3", "饮料"};
}

// The bounds take a tiny margin: 0.09999995 and 1.00000005 pass while 0.0999 and 1.001 do not.
// Full-width digits are read as ordinary ones.
TEST(UniformDiscountRule, FactorsFromATenthToOneAreTaken) {
  struct Case {
    const char* text;
    bool accepted;
  };
  const Case cases[] = {{"0.85", true},       {"0.1", true},        {"1", true},
                        {"0.09999995", true}, {"1.00000005", true}, {"0.0999", false},
                        {"1.001", false},     {"0.05", false},      {"1.5", false},
                        {"", false},          {"abc", false},       {"０.５", true}};
  for (const Case& c : cases) EXPECT_EQ(uniform_factor_accepted(c.text), c.accepted) << c.text;
}

class UniformDiscountTest : public CashierFixture {
 protected:
  void SetUp() override {
    CashierFixture::SetUp();
    // The shop name set here is what the dialog title below begins with.
    ShopSettings(tdb.run_dir()).set_points_ratio("1");
    ShopSettings(tdb.run_dir()).set_shop_name("测试店");
  }
  // Text of cart column `c`, one entry per line in cart order.
  std::vector<std::string> column(int c) {
    std::vector<std::string> out;
    for (const CartLine& r : window->sale().lines()) out.push_back(cart_cell(r, c));
    return out;
  }
};

// Both OK buttons accept. The second run types "1", so it overwrites the first run's 0.85. The
// gift line keeps factor 0. Subtotals are 10×1×1 = 10, 4×1×2 = 8 and 0, giving a total of ￥18.
TEST_F(UniformDiscountTest, SetsTheFactorOnEveryLineButGifts) {
  open();
  for (const CartLine& r : {line("可乐", "10", "0.9", "1"), line("雪碧", "4", "1", "2"),
                           line("[赠品]果汁", "6", "0", "1")})
    test::put_lines(window->sale(), {r});
  window->recalculate_cart();
  for (const char* button : {"按钮1", "图形按钮1"}) {
    SCOPED_TRACE(button);
    QString title;
    int result = -1;
    opener.on_open = [&](QDialog& d) {
      title = d.windowTitle();
      // The first button gets 0.85 and the second gets 1, so the final state shows the second run
      // won.
      d.findChild<TextBox*>("编辑框1")->set_text(button == std::string("按钮1") ? "0.85" : "1");
      d.findChild<QPushButton*>(button)->click();
      result = d.result();
    };
    TillProbe::open_uniform_discount(*window);
    EXPECT_EQ(title, "测试店   统一折扣");
    EXPECT_EQ(result, QDialog::Accepted);
  }
  EXPECT_EQ(opener.opened,
            (std::vector<std::string>{"UniformDiscountWindow", "UniformDiscountWindow"}));
  EXPECT_EQ(column(kFactorColumn), (std::vector<std::string>{"1", "1", "0"}));
  EXPECT_EQ(column(kSubtotalColumn), (std::vector<std::string>{"10", "8", "0"}));
  EXPECT_EQ(find<QLabel>("透明标签3")->text(), "￥18");
}

TEST_F(UniformDiscountTest, TheTypedTextGoesIntoTheLines) {
  open();
  test::put_lines(window->sale(), {line("可乐", "10", "1", "3")});
  opener.on_open = [&](QDialog& d) {
    d.findChild<TextBox*>("编辑框1")->set_text("0.85");
    d.findChild<QPushButton*>("按钮1")->click();
  };
  TillProbe::open_uniform_discount(*window);
  EXPECT_EQ(column(kFactorColumn), std::vector<std::string>{"0.85"});
  // Price is 10×0.85 = 8.5, and the subtotal is 8.5×3 = 25.5.
  EXPECT_EQ(column(kPriceColumn), std::vector<std::string>{"8.5"});
  EXPECT_EQ(column(kSubtotalColumn), std::vector<std::string>{"25.5"});
  EXPECT_EQ(find<QLabel>("透明标签3")->text(), "￥25.5");
}

// One discount is one cashier action: whatever the size of the cart, the
// display is told once and the sale priced once.
TEST_F(UniformDiscountTest, ADiscountOfManyLinesTellsTheDisplayOnce) {
  DisplayLine display(tdb.run_dir());
  ASSERT_TRUE(display.ready());
  ShopSettings settings(tdb.run_dir());
  settings.set_customer_display_device(display.device());
  settings.set_customer_display_port("1");
  open();
  std::vector<CartLine> lines;
  for (int i = 0; i < 50; ++i)
    lines.push_back(line("商品" + std::to_string(i), "10", "1", "1"));
  test::put_lines(window->sale(), lines);
  // The display is switched on only after the lines are loaded, so loading them sends nothing and
  // only the discount's output is read. 50 lines × 10 × 0.5 = ￥250.
  settings.set_customer_display("真");
  opener.on_open = [&](QDialog& d) {
    d.findChild<TextBox*>("编辑框1")->set_text("0.5");
    d.findChild<QPushButton*>("按钮1")->click();
  };
  TillProbe::open_uniform_discount(*window);
  EXPECT_EQ(find<QLabel>("透明标签3")->text(), "￥250");
  // Lamp 1, then "0.00".
  EXPECT_EQ(display.read_until_quiet(), "\x1bs1\x1bQA0.00\r");
  // After the dialog closes, focus is back on the till's own entry box, not the dialog's.
  EXPECT_EQ(window->focusWidget(), find("编辑框1"));
}

TEST_F(UniformDiscountTest, ARefusedFactorIsSaidAndTheWindowStaysForAnother) {
  open();
  test::put_lines(window->sale(), {line("可乐", "10", "0.9", "1")});
  for (const char* factor : {"0.05", "1.5", ""}) {
    SCOPED_TRACE(factor);
    bool stayed = false;
    opener.on_open = [&](QDialog& d) {
      d.findChild<TextBox*>("编辑框1")->set_text(factor);
      d.findChild<QPushButton*>("按钮1")->click();
      // A refused factor leaves the dialog open and not accepted. The reject lets the test go on
      // to the next case.
      stayed = d.isVisible() && d.result() != QDialog::Accepted;
      d.reject();
    };
    TillProbe::open_uniform_discount(*window);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(toast.last_text(), "请输入正确的折扣 0.1到1");
    EXPECT_EQ(column(kFactorColumn), std::vector<std::string>{"0.9"});
    // Closed without a factor, the cart is still recalculated once.
    EXPECT_EQ(column(kPriceColumn), std::vector<std::string>{"9"});
  }
  // An empty cart: OK only closes the window.
  window->start_new_sale();
  opener.on_open = [](QDialog& d) {
    d.findChild<TextBox*>("编辑框1")->set_text("0.5");
    d.findChild<QPushButton*>("按钮1")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  };
  TillProbe::open_uniform_discount(*window);
  EXPECT_EQ(window->sale().line_count(), 0);
}

}  // namespace
}  // namespace kasvel
