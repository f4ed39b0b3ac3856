/*
 * Tests the cart line edit dialog of the checkout window. The pure rules come first and are
 * checked case by case: the factor, the gift name and the quantity step. LineEditTest then drives
 * the real dialog by emitting the cart's double click on a row. The fixture's opener runs the
 * given step while the dialog is open, so every check on widgets happens inside those lambdas.
 * Assertions after edit() see what OK or closing wrote back into the sale and the till's labels.
 * Widgets are always found by their object names.
 */
#include "cashier_fixture.h"
#include "cart_lines.h"
#include "till_probe.h"
#include "line_edit.h"
#include "line_edit_window.h"
#include "numbers.h"
#include "sql_quote.h"
#include "text_box.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace kasvel {
namespace {

using namespace test;

// Builds a cart line in which only the name, base price, factor, quantity and points vary. The
// price and subtotal fields are left empty, and fill() lets the window's recalculation set them.
CartLine line(const std::string& name, const char* base, const char* factor, const char* quantity,
             const char* points = "3") {
  return {"6901", name, base, factor, quantity, "", "", "7", "50", "1", points, "饮料"};
}

TEST(LineEditRules, TheFactorKeepsThePriceSetByHand) {
  struct Case {
    bool gift;
    bool discount_mode;
    const char* base;
    const char* factor_box;
    const char* price_box;
    const char* factor;
  };
  // Each case reads gift, mode, base price, factor box, price box, then the expected factor. In
  // the reduction case the base is 10 and the reduction is 2.5, so the price is 7.5 and the factor
  // is 7.5 / 10 = 0.75. When the typed price disagrees with the factor box, the price wins: 7 / 10
  // gives 0.7. With a base of 0 there is nothing to divide by. The discount mode then keeps the
  // box, and the reduction mode gives 1.
  const Case cases[] = {
      {false, true, "10", "0.8", "8", "0.8"},      // as typed
      {false, true, "10", "0.80", "8.0", "0.80"},  // typed, also with zeros
      {false, false, "10", "2.5", "7.5", "0.75"},  // a reduction
      {false, false, "10", "0", "10", "1"},
      {false, true, "10", "0.8", "7", "0.7"},            // a typed current price
      {false, true, "3", "1", "1", "0.33333333333333"},  // 13 places would print 0.9999999999999
      {false, false, "3", "4", "-1", "-0.33333333333333"},
      {true, true, "10", "0.8", "8", "0"},    // a gift
      {false, true, "0", "0.5", "5", "0.5"},  // no base price: nothing to scale
      {false, false, "0", "1", "-1", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " " + c.factor_box + " " + c.price_box);
    EXPECT_EQ(line_edit_factor(c.gift, c.discount_mode, c.base, c.factor_box, c.price_box),
              c.factor);
  }
}

TEST(LineEditRules, NamesAndQuantitySteps) {
  // The gift tag is added only once. Taking the gift back leaves no tag anywhere in the name, even
  // one in the middle.
  EXPECT_EQ(line_edit_name(true, "可乐", "可乐"), "[赠品]可乐");
  EXPECT_EQ(line_edit_name(true, "[赠品]可乐", "[赠品]可乐"), "[赠品]可乐");
  EXPECT_EQ(line_edit_name(false, "[赠品]可乐", "[赠品]可[赠品]乐"), "可乐");
  // The tag is found at the end of the name as well, but the bare word without brackets does not
  // count.
  EXPECT_TRUE(is_gift_name("大[赠品]"));
  EXPECT_FALSE(is_gift_name("赠品"));
  struct Case {
    const char* quantity;
    int step;
    const char* next;
  };
  // Stepping down from 1 stays at 1, and stepping up from -1 jumps to 1. Empty or unparsable text
  // steps from 0. No case here yields a quantity of 0.
  const Case cases[] = {{"1", -1, "1"},     {"-1", 1, "1"}, {"-1", -1, "-2"},
                        {"2.5", -1, "1.5"}, {"", 1, "1"},   {"abc", -1, "-1"}};
  for (const Case& c : cases) EXPECT_EQ(step_quantity(c.quantity, c.step), c.next) << c.quantity;
}

class LineEditTest : public CashierFixture {
 protected:
  void SetUp() override {
    CashierFixture::SetUp();
    // With a points ratio of 1, a line's points equal its subtotal, as in the written cases below.
    // The shop name becomes part of the dialog title.
    ShopSettings(tdb.run_dir()).set_points_ratio("1");
    ShopSettings(tdb.run_dir()).set_shop_name("测试店");
  }
  // Opens the line edit on cart row `row` through the cart's double click
  // and runs `step` while it is open.
  void edit(int row, std::function<void(QDialog&)> step) {
    // The step must be stored before the double click, because the dialog runs it while it is
    // open.
    opener.on_open = std::move(step);
    const QModelIndex line = cart()->model()->index(row, 0);
    ASSERT_TRUE(line.isValid());
    // The row is made current before the click, so the edit opens for the selected line.
    cart()->setCurrentIndex(line);
    emit cart()->doubleClicked(line);
  }
  static TextBox* box(QDialog& d, const char* name) { return d.findChild<TextBox*>(name); }
  static QString shown(QDialog& d, const char* name) { return d.findChild<QLabel*>(name)->text(); }
  static void ok(QDialog& d) { d.findChild<QPushButton*>("图形按钮11")->click(); }
  void fill(const std::vector<CartLine>& rows) {
    test::put_lines(window->sale(), rows);
    window->recalculate_cart();
  }
  CartLine row(int i) { return window->sale().lines().at(i); }
};

TEST_F(LineEditTest, OpensForTheSelectedLineWithABarcode) {
  open();
  fill({line("可乐", "10", "0.8", "3")});
  CartLine no_barcode = line("无码", "5", "1", "1");
  no_barcode.barcode.clear();
  // This second line has no barcode, so its double click below opens nothing.
  test::put_lines(window->sale(), {no_barcode});
  // Nothing selected: nothing opens.
  TillProbe::open_line_edit(*window);
  EXPECT_TRUE(opener.opened.empty());
  edit(1, {});
  EXPECT_TRUE(opener.opened.empty());

  QString title;
  QString base, factor, price, quantity, subtotal;
  bool discount = false;
  edit(0, [&](QDialog& d) {
    title = d.windowTitle();
    base = shown(d, "透明标签7");
    factor = box(d, "编辑框2")->text();
    price = box(d, "编辑框3")->text();
    quantity = box(d, "编辑框4")->text();
    subtotal = shown(d, "透明标签6");
    discount = d.findChild<QRadioButton*>("单选框1")->isChecked();
  });
  EXPECT_EQ(opener.opened, std::vector<std::string>{"LineEditWindow"});
  // The title is the shop name, a fixed text and the line's barcode.
  EXPECT_EQ(title, "测试店   点单详情6901");
  EXPECT_EQ(base, "10");
  EXPECT_EQ(factor, "0.8");
  EXPECT_EQ(price, "8");
  EXPECT_EQ(quantity, "3");
  // The factor 0.8 turns the base of 10 into a price of 8, and 8 × 3 gives 24. The discount radio
  // is checked because the factor is shown as a discount.
  EXPECT_EQ(subtotal, "24");
  EXPECT_TRUE(discount);
}

// Each edit is written on OK and survives the next recalculation of the
// cart: the price set by hand is carried by the factor.
TEST_F(LineEditTest, EditsAreWrittenAndSurviveTheNextRecalculation) {
  struct Case {
    const char* what;
    CartLine start;
    std::function<void(QDialog&)> change;
    CartLine written;
  };
  const Case cases[] = {
      {"factor and quantity",
       line("可乐", "10", "1", "1"),
       [](QDialog& d) {
         box(d, "编辑框2")->set_text("0.8");
         box(d, "编辑框4")->set_text("3");
         EXPECT_EQ(box(d, "编辑框3")->text(), "8");
         EXPECT_EQ(shown(d, "透明标签6"), "24");
       },
       {"6901", "可乐", "10", "0.8", "3", "8", "24", "7", "50", "1", "24", "饮料"}},
      {"reduction",
       line("可乐", "10", "1", "2"),
       [](QDialog& d) {
         // Switching to reduction shows a reduction of 1, so the price becomes 10 - 1 = 9. A
         // reduction of 2.5 then gives 7.5, which is stored as the factor 0.75.
         d.findChild<QRadioButton*>("单选框2")->click();
         EXPECT_EQ(box(d, "编辑框2")->text(), "1");
         EXPECT_EQ(box(d, "编辑框3")->text(), "9");
         box(d, "编辑框2")->set_text("2.5");
         EXPECT_EQ(box(d, "编辑框3")->text(), "7.5");
       },
       {"6901", "可乐", "10", "0.75", "2", "7.5", "15", "7", "50", "1", "15", "饮料"}},
      {"typed price",
       line("可乐", "3", "1", "3"),
       [](QDialog& d) { box(d, "编辑框3")->set_text("1"); },
       {"6901", "可乐", "3", "0.33333333333333", "3", "1", "3", "7", "50", "1", "3", "饮料"}},
      {"gift",
       line("雪碧", "5", "0.9", "2"),
       [](QDialog& d) {
         // Ticking the gift box zeroes the price and subtotal. The written line carries the gift
         // tag, the factor 0 and the points 0.
         d.findChild<QCheckBox*>("选择框1")->click();
         EXPECT_EQ(box(d, "编辑框3")->text(), "0");
         EXPECT_EQ(shown(d, "透明标签6"), "0");
         // Still free after a change of quantity while ticked.
         box(d, "编辑框4")->set_text("3");
         EXPECT_EQ(box(d, "编辑框3")->text(), "0");
       },
       {"6901", "[赠品]雪碧", "5", "0", "3", "0", "0", "7", "50", "1", "0", "饮料"}},
      {"gift taken back",
       line("[赠品]雪碧", "5", "0", "2"),
       [](QDialog& d) {
         auto* gift = d.findChild<QCheckBox*>("选择框1");
         EXPECT_TRUE(gift->isChecked());
         EXPECT_EQ(box(d, "编辑框3")->text(), "0");
         gift->click();
         EXPECT_EQ(box(d, "编辑框2")->text(), "1");
         EXPECT_EQ(shown(d, "透明标签6"), "10");
       },
       // The line was recalculated as a gift (points 0: earns none), so it
       // stays without points.
       {"6901", "雪碧", "5", "1", "2", "5", "10", "7", "50", "1", "0", "饮料"}},
      {"points of 0 stay 0",
       line("烟", "20", "1", "1", "0"),
       [](QDialog& d) { box(d, "编辑框4")->set_text("2"); },
       {"6901", "烟", "20", "1", "2", "20", "40", "7", "50", "1", "0", "饮料"}},
  };
  // Each case starts a new window with a filler line of subtotal 1 in row 0. The till's total is
  // therefore 1 plus the edited subtotal. The window is deleted at the end so that the next open
  // starts fresh.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    fill({line("其他", "1", "1", "1"), c.start});
    edit(1, [&](QDialog& d) {
      c.change(d);
      ok(d);
      EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    EXPECT_EQ(row(1), c.written);
    // Closing recounted the labels and the points of the sale.
    const std::string total = number_text(1 + text_to_number(c.written.subtotal.text()));
    EXPECT_EQ(find<QLabel>("透明标签3")->text().toStdString(), "￥" + total);
    EXPECT_EQ(window->sale().points_earned().text(),
              number_text(1 + text_to_number(c.written.points.text())));
    // Recalculating must not undo the edit. In the typed-price case, 3 × 0.33333333333333 still
    // prints as the price 1 and the subtotal 3.
    window->recalculate_cart();
    EXPECT_EQ(row(1).price.text(), c.written.price.text());
    EXPECT_EQ(row(1).subtotal.text(), c.written.subtotal.text());
    delete window.data();
  }
}

TEST_F(LineEditTest, AGiftStaysFreeWhenTheNextGoodsAreScanned) {
  // Two goods at a price of 4 and 6 are added to the goods table so that scanning finds them.
  tdb.exec(
      "insert into spzj set tm2='6902',pm2='雪碧',xsj2='4',hyj2='4',jhj2='1',jhl2='50',"
      "fl2='饮料',spzt2='启用',jsjf2='启用',yxdz2='启用'");
  tdb.exec(
      "insert into spzj set tm2='6903',pm2='果汁',xsj2='6',hyj2='6',jhj2='1',jhl2='50',"
      "fl2='饮料',spzt2='启用',jsjf2='启用',yxdz2='启用'");
  open();
  auto scan = [&](const char* code) {
    // A scan types the barcode into the entry box and presses the add button.
    find<TextBox>("编辑框1")->set_text(code);
    find<QPushButton>("按钮1")->click();
  };
  scan("6902");
  edit(0, [](QDialog& d) {
    d.findChild<QCheckBox*>("选择框1")->click();
    ok(d);
  });
  scan("6903");
  // The gift line keeps its own quantity too: the scan of the same goods
  // starts a charged line.
  scan("6902");
  // There are three lines: the gift, the 6 of 6903 and a new charged 6902. The total is 0 + 6 + 4
  // = 10.
  ASSERT_EQ(window->sale().line_count(), 3);
  EXPECT_EQ(row(0).name, "[赠品]雪碧");
  EXPECT_EQ(row(0).subtotal.text(), "0");
  EXPECT_EQ(row(2).subtotal.text(), "4");
  EXPECT_EQ(find<QLabel>("透明标签3")->text(), "￥10");
}

TEST_F(LineEditTest, IncompleteDataIsRefusedAndNothingIsWritten) {
  open();
  fill({line("可乐", "10", "1", "2")});
  const CartLine before = row(0);
  // Each of the three boxes is emptied in turn, while the quantity is changed to 5 in the same
  // pass.
  for (const char* name : {"编辑框2", "编辑框3", "编辑框4"}) {
    SCOPED_TRACE(name);
    // The message list is cleared for each pass, so the size check counts only this refusal.
    boxes.shown.clear();
    edit(0, [&](QDialog& d) {
      box(d, "编辑框4")->set_text("5");
      box(d, name)->set_text("");
      ok(d);
      EXPECT_NE(d.result(), QDialog::Accepted);
      EXPECT_TRUE(d.isVisible());
    });
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "数据必须完整！");
    EXPECT_EQ(boxes.shown[0].title, "信息：");
    // The line is unchanged, so the quantity of 5 typed before OK was not written either.
    EXPECT_EQ(row(0), before);
  }
}

TEST_F(LineEditTest, SpinKeypadAndModeButtons) {
  open();
  fill({line("可乐", "10", "1", "1")});
  edit(0, [](QDialog& d) {
    auto* spin = d.findChild<QWidget*>("调节器1");
    auto* up = spin->findChild<QToolButton*>("上");
    auto* down = spin->findChild<QToolButton*>("下");
    // The down button holds the quantity at 1, as step_quantity does. Two ups then give 3 and a
    // subtotal of 3 × 10 = 30.
    down->click();
    EXPECT_EQ(box(d, "编辑框4")->text(), "1");
    up->click();
    up->click();
    EXPECT_EQ(box(d, "编辑框4")->text(), "3");
    EXPECT_EQ(shown(d, "透明标签6"), "30");

    // The keypad types into the box that has the focus, over its selection.
    TextBox* quantity = box(d, "编辑框4");
    quantity->setFocus();
    quantity->selectAll();
    // These five keys together type 10.5 over the selected 3, which gives a subtotal of 10 × 10.5
    // = 105.
    for (const char* key : {"图形按钮1", "图形按钮13", "图形按钮10", "图形按钮14", "图形按钮5"})
      d.findChild<QPushButton*>(key)->click();
    EXPECT_EQ(quantity->text(), "10.5");
    EXPECT_EQ(shown(d, "透明标签6"), "105");

    // A click into a box selects all of it.
    TextBox* factor = box(d, "编辑框2");
    QTest::mouseClick(factor, Qt::LeftButton);
    QTest::mouseClick(factor, Qt::LeftButton);
    // After the clicks the whole text is selected, not just a cursor placed in it.
    EXPECT_EQ(factor->selectedText(), factor->text());

    d.findChild<QRadioButton*>("单选框2")->click();
    EXPECT_EQ(box(d, "编辑框3")->text(), "9");
    d.findChild<QRadioButton*>("单选框1")->click();
    EXPECT_EQ(box(d, "编辑框2")->text(), "0.95");
    EXPECT_EQ(box(d, "编辑框3")->text(), "9.5");
    // A typed subtotal is shown as typed.
    box(d, "xiaoji")->set_text("99");
    EXPECT_EQ(shown(d, "透明标签6"), "99");
  });
}

TEST_F(LineEditTest, ClosingWithoutOkWritesNothingButRecounts) {
  open();
  test::put_lines(window->sale(), {line("可乐", "10", "1", "2")});
  window->recalculate_cart();
  // The second line is added without a recalculation. The count of 3 (quantity 2 plus 1) is
  // therefore the recount done on closing. The first line keeps its quantity of 2 because the
  // dialog was rejected.
  test::put_lines(window->sale(), {line("雪碧", "4", "1", "1")});
  CartLine before = row(0);
  edit(0, [](QDialog& d) {
    box(d, "编辑框4")->set_text("9");
    d.reject();
  });
  EXPECT_EQ(row(0), before);
  EXPECT_EQ(find<QLabel>("透明标签2")->text(), "共计 3 件商品");
}

// The labels only show: the base price and the subtotal OK stores are the
// line's and the cashier's, whatever a label reads; the till's totals follow
// the edit at once.
TEST_F(LineEditTest, OkStoresTheLineAndTheSubtotalSetNotWhatTheLabelsRead) {
  open();
  fill({line("可乐", "10", "1", "2"), line("雪碧", "4", "1", "1")});
  edit(0, [](QDialog& d) {
    box(d, "编辑框4")->set_text("3");
    box(d, "xiaoji")->set_text("27");
    // Both labels are overwritten before OK to show that OK does not read them back.
    d.findChild<QLabel*>("透明标签6")->setText("999");
    d.findChild<QLabel*>("透明标签7")->setText("1");
    ok(d);
  });
  EXPECT_EQ(row(0).base_price, "10");
  EXPECT_EQ(row(0).quantity, "3");
  EXPECT_EQ(row(0).subtotal, "27");
  // The points follow the typed subtotal of 27 at a ratio of 1. The till adds the other line's 4,
  // which gives 31 for both the total and the points.
  EXPECT_EQ(row(0).points, "27");
  EXPECT_EQ(find<QLabel>("透明标签3")->text(), "￥31");
  EXPECT_EQ(window->sale().points_earned(), "31");
}

}  // namespace
}  // namespace kasvel
