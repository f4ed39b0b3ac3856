/*
 * Tests the cart's arithmetic and the cashier window's handling of it. recalculate_line and
 * running_sum are checked directly against tables of cases. The fixture's window is then driven by
 * clicking its controls by name and checked through its labels and sale sums: recalculating,
 * deleting a line, new sales, the list model, closing with an unpaid cart, exit, the customer
 * display and repainting. put_lines gives each test its starting lines unmerged and unpriced.
 */
#include "cart.h"
#include "cart_lines.h"
#include "till_probe.h"
#include "cashier_fixture.h"
#include "display_line.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QTest>

namespace kasvel {
namespace {

using namespace test;

// Only base price, factor, quantity and points vary; a points field of "0" marks goods that earn
// no points, and it stays 0 after recalculation.
CartLine line(const char* base, const char* factor, const char* quantity, const char* points) {
  return {"690", "可乐", base, factor, quantity, "", "", "7", "10", "2", points, "饮料"};
}

TEST(CartArithmetic, RecalculatesPriceSubtotalAndPoints) {
  struct Case {
    CartLine row;
    double ratio;
    const char* price;
    const char* subtotal;
    const char* points;
  };
  // Price is base × factor, subtotal is price × quantity, and points are subtotal × ratio rounded
  // half away from zero. For example, 2.5 × 0.8 = 2 and 2 × 3 = 6, so ratio 1 gives 6 points. Text
  // that is not a number counts as 0.
  const Case cases[] = {
      {line("2.5", "0.8", "3", "1"), 1, "2", "6", "6"},
      {line("0.1", "1", "3", "1"), 1, "0.1", "0.3", "0"},  // 0.3 × 1 rounds to 0
      {line("0.1", "1", "3", "1"), 10, "0.1", "0.3", "3"},
      {line("5", "1", "-1", "5"), 1, "5", "-5", "-5"},
      {line("3", "1", "10", "0"), 1, "3", "30", "0"},      // earns no points: stays 0
      {line("0.5", "1", "1", "9"), 1, "0.5", "0.5", "1"},  // halves away from zero
      {line("0.5", "1", "-1", "9"), 1, "0.5", "-0.5", "-1"},
      {line("abc", "1", "2", "3"), 1, "0", "0", "0"},
      {line("１２", "1", "2", "3"), 0.5, "12", "24", "12"},  // full-width digits
      {line("3", "1", "2", "3"), 0, "3", "6", "0"},           // no ratio set
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row.base_price.text() + " x " + c.row.quantity.text());
    CartLine row = c.row;
    int asked = 0;
    recalculate_line(row, [&] {
      ++asked;
      return c.ratio;
    });
    EXPECT_EQ(row.price.text(), c.price);
    EXPECT_EQ(row.subtotal.text(), c.subtotal);
    EXPECT_EQ(row.points.text(), c.points);
    // The ratio callback is asked exactly once for a line that earns points, and never for one
    // whose points field is "0".
    EXPECT_EQ(asked, c.row.points.text() == "0" ? 0 : 1);
  }
}

// An empty list sums to "", not "0". 0.1 + 0.2 prints as "0.3", and the non-numeric "x" adds
// nothing.
TEST(CartArithmetic, RunningSumsPassThroughTheNumberForm) {
  EXPECT_EQ(running_sum({}, &CartLine::quantity), "");
  std::vector<CartLine> rows = {line("1", "1", "0.1", "0"), line("1", "1", "0.2", "0"),
                                line("1", "1", "x", "0")};
  EXPECT_EQ(running_sum(rows, &CartLine::quantity), "0.3");
  rows = {line("1", "1", "-1", "0")};
  EXPECT_EQ(running_sum(rows, &CartLine::quantity), "-1");
}

class CartTest : public CashierFixture {
 protected:
  // Reads a QLabel of that name when there is one, otherwise the QLineEdit of that name.
  QString text(const char* name) {
    if (auto* l = window->findChild<QLabel*>(name)) return l->text();
    return find<QLineEdit>(name)->text();
  }
};

TEST_F(CartTest, RecalculationFillsLinesLabelsAndSums) {
  ShopSettings(tdb.run_dir()).set_points_ratio("1");
  CashierWindow& w = open();
  // On an empty cart the labels show zero, but the sale's sums stay empty strings.
  w.recalculate_cart();
  EXPECT_EQ(text("透明标签2"), "共计 0 件商品");
  EXPECT_EQ(text("透明标签3"), "￥0");
  EXPECT_EQ(w.sale().total_due(), "");
  EXPECT_EQ(w.sale().item_count(), "");
  EXPECT_EQ(w.sale().points_earned(), "");

  // Subtotals 6 and -5 give a total of 1 and points 6 + (-5) = 1. Button 按钮6 triggers the
  // recalculation.
  test::put_lines(w.sale(), {line("2.5", "0.8", "3", "1"), line("5", "1", "-1", "5")});
  find<QPushButton>("按钮6")->click();
  std::vector<CartLine> rows = w.sale().lines();
  EXPECT_EQ(rows[0].subtotal.text(), "6");
  EXPECT_EQ(rows[1].subtotal.text(), "-5");
  EXPECT_EQ(text("透明标签2"), "共计 2 件商品");
  EXPECT_EQ(text("透明标签3"), "￥1");
  EXPECT_EQ(w.sale().total_due(), "1");
  EXPECT_EQ(w.sale().item_count(), "2");
  EXPECT_EQ(w.sale().points_earned(), "1");
}

TEST_F(CartTest, DeletingALineRefreshesCountTotalAndPoints) {
  ShopSettings(tdb.run_dir()).set_points_ratio("1");
  CashierWindow& w = open();
  test::put_lines(w.sale(), {line("2", "1", "1", "1"), line("3", "1", "2", "1")});
  w.recalculate_cart();
  // 2×1 + 3×2 = 8 points at ratio 1. Deleting row 1 leaves 2 for the total and 2 for the points.
  EXPECT_EQ(w.sale().points_earned(), "8");
  // Nothing selected: nothing goes.
  cart()->clearSelection();
  find<QPushButton>("图形按钮14")->click();
  EXPECT_EQ(w.sale().line_count(), 2);
  select_cart_line(1);
  find<QPushButton>("图形按钮14")->click();
  EXPECT_EQ(w.sale().line_count(), 1);
  EXPECT_EQ(text("透明标签2"), "共计 1 件商品");
  EXPECT_EQ(text("透明标签3"), "￥2");
  EXPECT_EQ(w.sale().points_earned(), "2");
}

// The new-sale button empties the cart and zeroes the labels, but total_due still holds the last
// sale's 2. The order number then has 19 characters and starts with the clock's timestamp; the
// next start_new_sale gives a 14-character number.
TEST_F(CartTest, NewSaleEmptiesTheCartButKeepsTheLastSums) {
  CashierWindow& w = open();
  test::put_lines(w.sale(), {line("2", "1", "1", "0")});
  w.recalculate_cart();
  std::string first = w.sale().order_number();
  QByteArray first_qr = w.order_qr_picture();
  clock.set({2016, 12, 31, 23, 59, 59});
  find<QPushButton>("按钮4")->click();
  EXPECT_EQ(w.sale().line_count(), 0);
  EXPECT_EQ(text("透明标签3"), "￥0");
  EXPECT_EQ(text("透明标签2"), "共计 0 件商品");
  EXPECT_EQ(w.sale().total_due(), "2");
  EXPECT_EQ(w.sale().order_number().size(), 19u);
  EXPECT_EQ(w.sale().order_number().substr(0, 14), "20161231235959");
  EXPECT_NE(w.order_qr_picture(), first_qr);
  clock.set({2016, 1, 1, 9, 5, 7});
  w.start_new_sale();
  EXPECT_EQ(w.sale().order_number().size(), 14u);
  EXPECT_NE(w.sale().order_number(), first);
}

TEST_F(CartTest, TheCartListIsAViewOfTheSalesLines) {
  ShopSettings(tdb.run_dir()).set_points_ratio("1");
  CashierWindow& w = open();
  // Fatal: a model that breaks the item model rules ends the test at once.
  QAbstractItemModelTester tester(cart()->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  const char* const titles[] = {"商品条码", "商品名称", "原价",     "折扣",     "数量", "现价",
                                "小计",     "id",       "现有库存", "商品进价", "积分", "分类"};
  for (int c = 0; c < kCartColumns; ++c) {
    EXPECT_EQ(cart()->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
    // Only the price column and every column from the goods-id column on are hidden.
    EXPECT_EQ(cart()->isColumnHidden(c), c == kPriceColumn || c >= kGoodsIdColumn) << c;
  }
  // Every row and cell of the list must equal cart_cell of the matching sale line, in order.
  auto follows_the_sale = [&] {
    const std::vector<CartLine>& lines = w.sale().lines();
    ASSERT_EQ(cart_rows(), static_cast<int>(lines.size()));
    for (int r = 0; r < cart_rows(); ++r)
      for (int c = 0; c < kCartColumns; ++c)
        EXPECT_EQ(cart_text(r, c).toStdString(), cart_cell(lines[r], c)) << r << "," << c;
  };
  CartLine sprite = line("4", "1", "1", "1");
  sprite.goods_id = "8";
  sprite.name = "雪碧";
  test::put_lines(w.sale(), {line("2.5", "0.8", "3", "1"), sprite});
  follows_the_sale();
  w.recalculate_cart();
  follows_the_sale();
  EXPECT_EQ(cart_text(0, kSubtotalColumn), "6");
  // Goods entered again go into their line: the rows follow the merge.
  w.sale().add_line(line("2.5", "0.8", "1", "1"), false, 1);
  follows_the_sale();
  EXPECT_EQ(cart_text(0, kQuantityColumn), "4");
  select_cart_line(0);
  find<QPushButton>("图形按钮14")->click();
  follows_the_sale();
  EXPECT_EQ(cart_text(0, kNameColumn), "雪碧");
  w.start_new_sale();
  follows_the_sale();
  EXPECT_EQ(cart_rows(), 0);
}

TEST_F(CartTest, ClosingWithAnUnpaidCart) {
  register_fake("PaymentWindow");
  struct Case {
    bool lines;
    int answer;
    bool asked;
    bool pays;
  };
  // With no lines the till closes without asking. If the cashier answers No, it exits unpaid. If
  // the cashier answers Yes, the fake payment window is made once and the till stays open.
  const Case cases[] = {{false, answer::kYes, false, false},
                        {true, answer::kNo, true, false},
                        {true, answer::kYes, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines * 10 + c.answer);
    boxes.shown.clear();
    made.clear();
    CashierWindow& w = open();
    if (c.lines) test::put_lines(w.sale(), {line("2", "1", "1", "0")});
    if (c.asked) boxes.script({c.answer});
    find<QPushButton>("图形按钮15")->click();
    ASSERT_EQ(boxes.shown.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(boxes.shown[0].text, "还有未结账的订单，是否进行结账？");
      EXPECT_EQ(boxes.shown[0].title, "有未完成的订单");
      EXPECT_EQ(boxes.shown[0].buttons, Buttons::YesNo);
    }
    EXPECT_EQ(made["PaymentWindow"], c.pays ? 1 : 0);
    EXPECT_EQ(TillProbe::exiting(w), !c.pays);
    // Flushes deferred deletes so that the QPointer is null exactly when the window deleted
    // itself.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.isNull(), !c.pays);
    // Removes a window that stayed open before the next case opens another; for a null pointer
    // this does nothing.
    delete window.data();
  }
}

TEST_F(CartTest, ExitRunsOnceWhicheverWayItIsReached) {
  CashierWindow& w = open();
  // Two exit calls and a close still end in a single deferred delete of the window.
  TillProbe::exit_program(w);
  TillProbe::exit_program(w);
  w.close();
  EXPECT_TRUE(TillProbe::exiting(w));
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
}

TEST_F(CartTest, TheCustomerDisplayFollowsTheCart) {
  DisplayLine display(tdb.run_dir());
  ASSERT_TRUE(display.ready());
  ShopSettings(tdb.run_dir()).set_customer_display_device(display.device());
  ShopSettings(tdb.run_dir()).set_customer_display_port("3");
  ShopSettings(tdb.run_dir()).set_customer_display("真");
  CashierWindow& w = open();
  test::put_lines(w.sale(), {line("2.5", "1", "2", "0")});
  w.recalculate_cart();
  // ESC "s1", then ESC "QA" + amount + CR.
  EXPECT_EQ(display.read(11), "\x1bs1\x1bQA0.00\r");
  select_cart_line(0);
  // Selecting the line shows its subtotal, 2.5 × 2 = 5.
  EXPECT_EQ(display.read(8), "\x1bs1\x1bQA5\r");
}

// What a widget painted since it was made.
class PaintedRegion : public QObject {
 public:
  explicit PaintedRegion(QWidget* widget) { widget->installEventFilter(this); }
  QRegion painted;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Adds up every painted region; returning false lets the paint go ahead.
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

TEST_F(CartTest, ANewSaleDrawsTheCartAgainWhereItsRowsStood) {
  // The emptied cart is drawn in the event round after a commit: the rows
  // that went are drawn over, and while they all fitted nothing else of the
  // list changed (neither its header nor the blank below them). More rows
  // than the list shows take their scroll bar with them: all of it changes.
  struct Case {
    const char* what;
    int lines;
    bool whole;
  };
  const Case kCases[] = {{"two lines", 2, false}, {"more lines than the list shows", 80, true}};
  CashierWindow& w = open();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QWidget* rows_area = cart()->viewport();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    {
      // The lines laid out and drawn, as they are long before the commit.
      PaintedRegion shown(rows_area);
      // Waits until row 0 has been painted, then drains pending events. The filter goes out of
      // scope at the end of this block, so these paints are not recorded below.
      test::put_lines(w.sale(), std::vector<CartLine>(c.lines, line("2", "1", "1", "0")));
      ASSERT_TRUE(QTest::qWaitFor([&] {
        return shown.painted.intersects(cart()->visualRect(cart()->model()->index(0, 0)));
      }));
      QApplication::processEvents();
    }
    const QRect last = cart()->visualRect(cart()->model()->index(c.lines - 1, 0));
    // For few lines, this is the viewport from the top down to the bottom of the last row, clipped
    // to the viewport. With 80 lines it is the whole viewport.
    const QRegion stood =
        c.whole ? QRegion(rows_area->rect())
                : QRegion(QRect(0, 0, rows_area->width(), last.bottom() + 1) & rows_area->rect());
    // Made after the earlier paints, so they record only what start_new_sale causes.
    PaintedRegion rows(rows_area), header(cart()->header()->viewport());
    w.start_new_sale();
    QApplication::processEvents();
    EXPECT_EQ(cart_rows(), 0);
    EXPECT_TRUE((stood - rows.painted).isEmpty()) << "rows left drawn";
    if (!c.whole) {
      EXPECT_TRUE((rows.painted - stood).isEmpty()) << "more than the rows drawn";
      EXPECT_TRUE(header.painted.isEmpty());
    }
  }
}

}  // namespace
}  // namespace kasvel
