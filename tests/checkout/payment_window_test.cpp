/*
 * Tests the payment window that opens over the cashier window, and the settle step that decides
 * which window opens. PaymentWindowTest opens a cashier window, puts a one-line cart through
 * test::put_lines, recalculates it and builds a PaymentWindow on it. Tests then type into boxes or
 * press buttons by object name and read due, received and change from 编辑框1 to 编辑框3, or read the
 * held SalePayment through PaymentProbe. The payment window must be destroyed while the cashier
 * window still exists, because destroying it resets that window's member. SettleTest registers
 * fake windows, so settling only records which window would open.
 */
#include "cashier_fixture.h"
#include "cart_lines.h"
#include "till_probe.h"
#include "payment_probe.h"
#include "display_line.h"
#include "payment_window.h"
#include "recording_printer.h"
#include "run_directory.h"
#include "text_box.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace kasvel {
namespace {

using namespace test;

// One unit at `price`. Only the price and the category vary between tests; the other fields stay
// fixed.
CartLine line(const std::string& price, const std::string& category = "") {
  return {"690", "商品", price, "1", "1", "", "", "7", "10", "2", "0", category};
}

class PaymentWindowTest : public CashierFixture {
 protected:
  // A cashier window whose cart totals `total`, and a payment window on it.
  PaymentWindow& pay(const std::string& total) {
    // An empty total puts no line, leaving the cart empty. recalculate_cart runs either way, so
    // the window opens on current totals.
    open();
    if (!total.empty()) test::put_lines(window->sale(), {line(total)});
    window->recalculate_cart();
    payment = std::make_unique<PaymentWindow>(services, *window);
    return *payment;
  }
  QString text(const char* name) { return box_of(*payment, name)->text(); }
  void click(const char* name) { payment->findChild<QPushButton*>(name)->click(); }
  // The payment window is destroyed before the fixture's teardown, while the cashier window it
  // refers to is still alive.
  void TearDown() override {
    payment.reset();
    CashierFixture::TearDown();
  }
  std::unique_ptr<PaymentWindow> payment;
};

TEST_F(PaymentWindowTest, OpensOnTheTotalWithTheReceivedAmountSelected) {
  ShopSettings(tdb.run_dir()).set_shop_name("小店");
  write_file_atomically(tdb.run_dir() / "wx.png", "not a picture", 0644);
  ShopSettings(tdb.run_dir()).set_wechat_picture("wx.png");
  open();
  test::put_lines(window->sale(), {line("37.5")});
  window->recalculate_cart();
  payment = std::make_unique<PaymentWindow>(services, *window);
  // The title is the shop name set above, followed by three blanks and the caption.
  EXPECT_EQ(payment->windowTitle(), "小店   收款界面");
  EXPECT_EQ(text("编辑框1"), "37.5");
  EXPECT_EQ(text("编辑框2"), "37.5");
  // The received box opens on the due amount, fully selected, so typing replaces it.
  EXPECT_EQ(box_of(*payment, "编辑框2")->selectedText(), "37.5");
  EXPECT_EQ(text("编辑框3"), "0");
  EXPECT_EQ(window->sale().points_earned(), "0");  // the cart's, recalculated
  EXPECT_EQ(payment->findChild<QLabel*>("透明标签2")->text(), "现金");
  // No member card: the card button is off, its picture button is not.
  EXPECT_FALSE(payment->findChild<QPushButton*>("按钮3")->isEnabled());
  EXPECT_TRUE(payment->findChild<QPushButton*>("图形按钮17")->isEnabled());
  // wx.png holds text, not an image, so the picture label stays empty.
  EXPECT_TRUE(payment->findChild<QLabel*>("图片框2")->pixmap().isNull());
}

TEST_F(PaymentWindowTest, ButtonSequencesSetDueReceivedAndChange) {
  struct Step {
    const char* box;     // a box to type into, or nullptr
    const char* text;    // what is typed, or the button to press
  };
  // Rounding buttons give whole units, halves away from zero: 按钮14 turns 12.5 into 13 and -12.5
  // into -13, and 图形按钮22 turns 12.49 into 12. 按钮13 halves the total, so after 按钮14 it gives 6.25,
  // not 6.5. 按钮15 sets the due to 0, so all of the received 50 becomes change.
  struct Case {
    const char* total;
    std::vector<Step> steps;
    const char* due;
    const char* received;
    const char* change;
    const char* toast;
  };
  // A preset button applies its factor to the cart total, not to the due shown. So 按钮7 pressed
  // twice still gives 18 (0.9 of 20), 按钮9 after it gives 16, and 按钮6 turns 19.9 into 18.905. The
  // custom factor in 编辑框4 must lie between 0.1 and 1: 0.05, 1.2 and an empty box leave the due at
  // 20 and raise the range toast, while 0.1 gives 2. 按钮5 then 图形按钮20 at 0.5 applies it to the
  // current due twice, giving 5.
  const Case cases[] = {
      {"20", {{nullptr, "按钮7"}}, "18", "18", "0", ""},
      {"20", {{nullptr, "按钮7"}, {nullptr, "按钮7"}}, "18", "18", "0", ""},
      {"20", {{nullptr, "按钮7"}, {nullptr, "按钮9"}}, "16", "16", "0", ""},
      {"19.9", {{nullptr, "按钮6"}}, "18.905", "18.905", "0", ""},
      {"20", {{"编辑框4", "0.5"}, {nullptr, "按钮5"}, {nullptr, "图形按钮20"}}, "5", "5", "0", ""},
      {"20", {{"编辑框4", "0.05"}, {nullptr, "按钮5"}}, "20", "20", "0", "请输入正确的折扣 0.1到1"},
      {"20", {{"编辑框4", "1.2"}, {nullptr, "按钮5"}}, "20", "20", "0", "请输入正确的折扣 0.1到1"},
      {"20", {{"编辑框4", ""}, {nullptr, "图形按钮20"}}, "20", "20", "0", "请输入正确的折扣 0.1到1"},
      {"20", {{"编辑框4", "0.1"}, {nullptr, "按钮5"}}, "2", "2", "0", ""},
      {"12.5", {{nullptr, "按钮14"}}, "13", "13", "0", ""},
      {"12.49", {{nullptr, "图形按钮22"}}, "12", "12", "0", ""},
      {"-12.5", {{nullptr, "按钮14"}}, "-13", "-13", "0", ""},
      {"12.5", {{nullptr, "按钮14"}, {nullptr, "按钮13"}}, "6.25", "6.25", "0", ""},
      {"37.5", {{"编辑框2", "50"}, {nullptr, "按钮15"}}, "0", "50", "50", ""},
      {"37.5", {{"编辑框2", "100"}}, "37.5", "100", "62.5", ""},
      {"37.5", {{"编辑框2", "30"}}, "37.5", "30", "-7.5", ""},
      {"37.5", {{"编辑框2", "abc"}}, "37.5", "abc", "-37.5", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.total) + " " + c.steps.front().text);
    // A "-" toast goes first, so a case that raises no toast reads "-" rather than the previous
    // case's message.
    toast.show("-");
    pay(c.total);
    for (const Step& s : c.steps) {
      if (s.box) {
        auto* box = box_of(*payment, s.box);
        box->setFocus();
        box->selectAll();
        // An empty text presses Delete on the selection instead, emptying the box the way a
        // cashier would.
        if (*s.text)
          QTest::keyClicks(box, s.text);
        else
          QTest::keyClick(box, Qt::Key_Delete);
      } else {
        click(s.text);
      }
    }
    EXPECT_EQ(text("编辑框1"), c.due);
    EXPECT_EQ(text("编辑框2"), c.received);
    // Change is received minus due: 100 − 37.5 = 62.5 and 30 − 37.5 = −7.5. A received text that
    // is not a number counts as 0, giving −37.5.
    EXPECT_EQ(text("编辑框3"), c.change);
    EXPECT_EQ(toast.last_text(), *c.toast ? c.toast : "-");
    payment.reset();
    // The cashier window is deleted, so the next case's pay opens a fresh one on a new cart.
    delete window.data();
  }
}

// The kind label, the reminder date boxes and the factor box show what the
// window holds; written over, they change nothing of the payment.
TEST_F(PaymentWindowTest, ThePaymentIsTheWindowsOwnNotWhatItsLabelsAndHiddenBoxesRead) {
  PaymentWindow& p = pay("20");
  click("按钮17");  // 微信
  // The dates are set through the SaleReminderDates face the window offers other windows. The
  // visible kind label and the hidden date box are then overwritten, yet the held payment keeps
  // WeChat and the start date.
  static_cast<SaleReminderDates&>(p).set_reminder_dates("2016年8月11日", "2016年9月1日");
  click("按钮9");  // 8 折
  EXPECT_EQ(text("编辑框4"), "0.8");
  payment->findChild<QLabel*>("透明标签2")->setText("现金");
  box_of(p, "提醒日期1")->setText("");
  // setText is not a typed change, so the held factor stays 0.8 and 按钮5 turns 16 into 12.8, not 8.
  box_of(p, "编辑框4")->setText("0.5");  // not a typed change: no signal
  click("按钮5");  // the custom discount multiplies by the factor last set
  const SalePayment paid = PaymentProbe::payment(p);
  EXPECT_EQ(paid.kind, PaymentMethod::WeChat);
  EXPECT_EQ(paid.reminder_start, "2016年8月11日");
  EXPECT_EQ(paid.due, "12.8");
}

TEST_F(PaymentWindowTest, KindsKeypadAndFocus) {
  PaymentWindow& w = pay("37.5");
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  auto* received = box_of(w, "编辑框2");
  received->setFocus();
  received->selectAll();
  // The keypad types into the received box; its buttons never take the focus.
  for (const char* key : {"图形按钮1", "图形按钮12", "图形按钮13", "图形按钮14", "图形按钮5"}) click(key);
  // The five presses leave 1000.5 in the received box, and 图形按钮10 then removes the last character.
  EXPECT_EQ(received->text(), "1000.5");
  click("图形按钮10");
  EXPECT_EQ(received->text(), "1000.");
  EXPECT_EQ(QApplication::focusWidget(), received);
  // Change follows the received text: "1000." reads as 1000, and 1000 − 37.5 = 962.5.
  EXPECT_EQ(text("编辑框3"), "962.5");
  const std::pair<const char*, const char*> kinds[] = {
      {"按钮2", "支付宝"}, {"图形按钮18", "微信"}, {"按钮4", "银联卡"}, {"图形按钮15", "现金"}};
  for (auto [button, kind] : kinds) {
    click(button);
    EXPECT_EQ(w.findChild<QLabel*>("透明标签2")->text(), kind);
  }
  // The change box hands the focus to the received box.
  box_of(w, "编辑框3")->setFocus();
  // Focus given to the change box passes straight on, so typing always lands in the received box.
  EXPECT_EQ(QApplication::focusWidget(), received);
}

TEST_F(PaymentWindowTest, TheRemarkIsKeptHoweverItsWindowCloses) {
  pay("1");
  for (bool by_ok : {true, false}) {
    // The second opening shows the remark stored by the first. Closing by reject still keeps the
    // text typed.
    opener.on_open = [&](QDialog& d) {
      auto* box = d.findChild<TextBox*>("编辑框1");
      EXPECT_EQ(box->text(), by_ok ? "" : "送货上门");
      box->set_text(by_ok ? "送货上门" : "改了");
      if (by_ok)
        d.findChild<QPushButton*>("按钮1")->click();
      else
        d.reject();
    };
    click("图形按钮23");
    EXPECT_EQ(PaymentProbe::payment(*payment).remark, by_ok ? "送货上门" : "改了");
  }
  EXPECT_EQ(opener.opened, (std::vector<std::string>{"ReceiptRemarkWindow", "ReceiptRemarkWindow"}));
}

TEST_F(PaymentWindowTest, TheReminderDatesOfTheSaleComeFromTheDateWindow) {
  PaymentWindow& p = pay("10");
  std::string asked_order;
  // The date window receives the current order number in 编辑框4. Its confirm button asks a yes/no
  // question, which the scripted yes answers.
  opener.on_open = [&](QDialog& d) {
    EXPECT_EQ(d.objectName(), "ReminderDateWindow");
    asked_order = d.findChild<TextBox*>("编辑框4")->text_utf8();
    d.findChild<TextBox*>("编辑框2")->set_text("2016年9月1日");
    boxes.script({answer::kYes});
    d.findChild<QPushButton*>("图形按钮1")->click();
  };
  click("确定设定提醒日期");
  EXPECT_EQ(asked_order, window->sale().order_number());
  // The start date is the day on the fixture's clock; the due date is the one typed.
  EXPECT_EQ(PaymentProbe::payment(p).reminder_start, "2016年8月11日");
  EXPECT_EQ(PaymentProbe::payment(p).reminder_due, "2016年9月1日");
}

TEST_F(PaymentWindowTest, ClosingResetsTheMemberOfTheSale) {
  pay("5");
  // A card, a member and a discount from the hyfl row are loaded, so the reset on closing has
  // something to undo.
  window->sale().set_member_card("M1");
  window->sale().set_member(SaleMember{"", "姓名", "金卡", "0", "0"});
  tdb.exec("insert into hyfl set flmc5='金卡', hyzk5='0.8'");
  TillProbe::load_member_discount(*window);
  ASSERT_EQ(window->sale().member_discount(), "0.8");
  payment.reset();
  // Destroying the payment window clears the member and its card box and returns the discount to
  // 1, but keeps the cart line.
  EXPECT_FALSE(window->sale().member_loaded());
  EXPECT_EQ(find<TextBox>("编辑框3")->text(), "");
  EXPECT_EQ(window->sale().member_discount(), "1");
  EXPECT_EQ(window->sale().line_count(), 1);
}

TEST_F(PaymentWindowTest, TheDisplayShowsReceivedDueAndKeystrokes) {
  DisplayLine display(tdb.run_dir());
  ASSERT_TRUE(display.ready());
  ShopSettings(tdb.run_dir()).set_customer_display_device(display.device());
  ShopSettings(tdb.run_dir()).set_customer_display_port("1");
  open();
  test::put_lines(window->sale(), {line("37.5")});
  window->recalculate_cart();
  ShopSettings(tdb.run_dir()).set_customer_display("真");
  payment = std::make_unique<PaymentWindow>(services, *window);
  // Each frame for 37.5 is 11 bytes: escape, s, 3, escape, Q, A, the four characters and a
  // carriage return.
  EXPECT_EQ(display.read(11), "\x1bs3\x1bQA37.5\r");
  auto* received = box_of(*payment, "编辑框2");
  received->selectAll();
  QTest::keyClicks(received, "100");
  // Each keystroke sends a frame carrying the whole received text: 7 fixed bytes plus 1, 2 and 3
  // characters make 8 + 9 + 10.
  EXPECT_EQ(display.read(8 + 9 + 10), "\x1bs3\x1bQA1\r\x1bs3\x1bQA10\r\x1bs3\x1bQA100\r");
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(box_of(*payment, "编辑框1"), &out);
  // Leaving the due box sends the due again, with 2 where the received frames carry 3.
  EXPECT_EQ(display.read(11), "\x1bs2\x1bQA37.5\r");
}

TEST_F(PaymentWindowTest, TheDrawerLinkKicksWhateverThePrintingFlag) {
  ShopSettings(tdb.run_dir()).set_ticket_printer("TicketPrinter");
  ShopSettings(tdb.run_dir()).set_ticket_printing("假");
  pay("5");
  // The drawer link prints a job on the ticket printer even though ticket printing is off.
  emit payment->findChild<QLabel*>("超级链接框1")->linkActivated("#");
  ASSERT_EQ(printer.jobs.size(), 1u);
  EXPECT_EQ(printer.jobs[0].printer, "TicketPrinter");
}

class SettleTest : public CashierFixture {};

TEST_F(SettleTest, CustomsGoodsGoThroughTheCustomsWindow) {
  // Fakes stand in for both windows, so settling only records the name of the window it opens, and
  // made counts them.
  register_fake("PaymentWindow");
  register_fake("CustomsIdWindow");
  struct Case {
    std::vector<std::string> categories;
    const char* customs_category;
    const char* ask;
    const char* opens;
    bool customs_emptied;
  };
  // Only an exact category match counts: 跨境 with a trailing blank does not, and with no customs
  // category set, a line with no category does not either. The customs window opens only when
  // asking is 真 and a customs line is present. Customs lines without asking go straight to payment
  // and empty the customs data; a cart with no customs lines keeps them.
  const Case cases[] = {
      {{"饮料", "零食"}, "跨境", "真", "PaymentWindow", false},
      {{"饮料", "跨境"}, "跨境", "真", "CustomsIdWindow", false},
      {{"跨境"}, "跨境", "假", "PaymentWindow", true},
      {{"跨境"}, "跨境", "", "PaymentWindow", true},
      // No customs category set: goods without a category are not customs goods.
      {{"", "饮料"}, "", "真", "PaymentWindow", false},
      {{"跨境 "}, "跨境", "真", "PaymentWindow", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.categories.back() + "/" + c.customs_category + "/" + c.ask);
    ShopSettings(tdb.run_dir()).set_customs_category(c.customs_category);
    ShopSettings(tdb.run_dir()).set_customs_id(c.ask);
    opener.opened.clear();
    open();
    // Customs data are set for every case, so the test can see whether settling emptied them.
    window->sale().customs() = {"13800005678", "张三", "110", "北京"};
    for (const std::string& category : c.categories) test::put_lines(window->sale(), {line("3", category)});
    QTest::mousePress(find("透明标签3"), Qt::LeftButton);
    EXPECT_EQ(opener.opened, std::vector<std::string>{c.opens});
    EXPECT_EQ(window->sale().customs().phone.empty(), c.customs_emptied);
    delete window.data();
  }
  // An empty cart settles nothing, from the label or the area.
  opener.opened.clear();
  open();
  // With an empty cart, pressing the area opens no window.
  QTest::mousePress(find("图片框5"), Qt::LeftButton);
  EXPECT_TRUE(opener.opened.empty());
}

TEST_F(SettleTest, TheCustomsWindowNeedsAllFourBoxes) {
  register_fake("PaymentWindow");
  ShopSettings(tdb.run_dir()).set_customs_category("跨境");
  ShopSettings(tdb.run_dir()).set_customs_id("真");
  open();
  // The old data prefill the name and phone boxes; the id and address still have to be filled.
  window->sale().customs() = {"139", "旧名", "", ""};
  test::put_lines(window->sale(), {line("3", "跨境")});
  int attempt = 0;
  opener.on_open = [&](QDialog& d) {
    if (d.objectName() != "CustomsIdWindow") return;
    EXPECT_EQ(d.windowTitle(), "跨境用户信息提交（海关报关不会泄漏客户信息）");
    EXPECT_EQ(d.findChild<TextBox*>("编辑框1")->text(), "旧名");
    EXPECT_EQ(d.findChild<TextBox*>("编辑框2")->text(), "139");
    // The first attempt leaves the address empty.
    if (attempt++ == 0) {
      // Three of four: a toast, nothing kept, no payment.
      d.findChild<TextBox*>("编辑框4")->set_text("110101");
      d.findChild<QPushButton*>("图形按钮1")->click();
      EXPECT_EQ(toast.last_text(), "对不起，您填写完整信息！");
      d.reject();
      return;
    }
    d.findChild<TextBox*>("编辑框4")->set_text("110101");
    d.findChild<TextBox*>("编辑框3")->set_text("上海");
    d.findChild<QPushButton*>("图形按钮1")->click();
  };
  TillProbe::settle_sale(*window);
  // The refused attempt kept nothing, not even the id typed, and no payment window was made.
  EXPECT_EQ(window->sale().customs().id_number, "");
  EXPECT_EQ(made["PaymentWindow"], 0);
  TillProbe::settle_sale(*window);
  EXPECT_EQ(made["PaymentWindow"], 1);
  EXPECT_EQ(window->sale().customs().id_number, "110101");
  EXPECT_EQ(window->sale().customs().address, "上海");
  // The name shown from the old data is kept along with the new id and address.
  EXPECT_EQ(window->sale().customs().name, "旧名");
}

}  // namespace
}  // namespace kasvel
