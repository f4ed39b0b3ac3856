/*
 * Runs the cashier window's no-code sale from end to end. NoCodeSaleTest types an amount, presses
 * the no-code button and answers the remark window through the fixture's opener hook. It then
 * checks the xsdh row, the printer's recorded jobs, the toasts and message boxes, and the state
 * the cashier window moves on to. The cases cover refused amounts, the printed ticket, each way
 * the remark window can close, printing turned off, an insert the database refuses, a commit whose
 * answer is lost, and a cart and member already present at the time of the sale.
 */
#include "cashier_fixture.h"
#include "till_probe.h"
#include "no_code_sale.h"
#include "qr_image.h"
#include "recording_printer.h"
#include "run_directory.h"
#include "sql_quote.h"
#include "text_box.h"

#include <QLabel>
#include <QPushButton>

#include <functional>

namespace kasvel {
namespace {

using namespace test;

class NoCodeSaleTest : public CashierFixture {
 protected:
  // The base SetUp must run first, and print_tickets comes before open, so its settings are in
  // place when the cashier window opens.
  void SetUp() override {
    CashierFixture::SetUp();
    print_tickets();
    open();
  }

  // The box is looked up by object name inside its container on every call, so it always follows
  // the cashier window that is current.
  TextBox* amount() const {
    return window->findChild<QWidget*>("图片框3")->findChild<TextBox*>("编辑框2");
  }
  const std::string& remark() const { return window->sale().no_code_remark(); }

  // Types the amount and presses the no-code button; `in_remark` runs in
  // the remark window (by default it confirms what the window shows).
  void sell(const std::string& amount_text, std::function<void(QDialog&)> in_remark = {}) {
    // Both are cleared first, so a refused amount, which opens no window, leaves them empty
    // instead of holding the previous case's values.
    remark_shown.clear();
    opener.opened.clear();
    // The hook records the remark the window opens with before in_remark can overwrite it;
    // in_remark is captured by value because the hook is stored and outlives this call.
    opener.on_open = [this, in_remark](QDialog& d) {
      remark_shown = d.findChild<TextBox*>("编辑框1")->text_utf8();
      if (in_remark)
        in_remark(d);
      else
        d.findChild<QPushButton*>("按钮1")->click();
    };
    amount()->set_text(amount_text);
    // The amount must be in its box before the press, and the hook above runs during this click,
    // which is why callers can check the remark right after sell returns.
    find<QPushButton>("图形按钮12")->click();
  }

  std::string row() {
    // concat_ws skips NULL arguments, so the empty fields between bars in the expected rows show
    // that those columns hold empty strings, not NULL.
    return tdb.scalar("select concat_ws('|',xsdh7,sptm7,spmc7,yj7,zk7,sl7,xj7,xiaoji7,ssk7,hyxm7,"
                      "hydj7,gsye7,gsjf7,xssj7,syyxm7,hykh7,fkfs7,spjj7,sfz_sjh) from xsdh");
  }
  // The count comes back as text, so the tests compare it with "0" and "1".
  std::string rows() { return tdb.scalar("select count(*) from xsdh"); }

  // Set by the hook in sell to the remark box text as the window opened, before any test typing.
  std::string remark_shown;
};

TEST_F(NoCodeSaleTest, RecordsANonZeroAmountAsTypedAndRefusesTheRest) {
  clock.set({2016, 8, 11, 7, 0, 0});
  struct Case {
    const char* amount;
    bool recorded;
  };
  // Four inputs are refused: empty, zero, non-numeric and a tiny fraction. A negative amount is
  // recorded just like a positive one.
  const Case cases[] = {{"", false}, {"0", false}, {"abc", false}, {"0.00000001", false},
                        {"12.5", true}, {"-5", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    // The table is emptied for each case, so row() and rows() see only this case's sale.
    tdb.exec("delete from xsdh");
    printer.jobs.clear();
    // The order number is read before selling, so a refused case can prove it stayed and a
    // recorded case can prove it changed.
    const std::string order = window->sale().order_number();
    sell(c.amount);
    if (!c.recorded) {
      EXPECT_EQ(toast.last_text(), "收银不得为空或不得等于0");
      EXPECT_TRUE(opener.opened.empty());
      EXPECT_EQ(rows(), "0");
      EXPECT_TRUE(printer.jobs.empty());
      // A refused amount stays in the box, so the cashier can correct it.
      EXPECT_EQ(amount()->text_utf8(), c.amount);
      EXPECT_EQ(window->sale().order_number(), order);
      continue;
    }
    EXPECT_EQ(opener.opened, std::vector<std::string>{"NoCodeRemarkWindow"});
    EXPECT_EQ(remark_shown, "无码收银");
    const std::string a = c.amount;
    // Traced for 12.5, the row is order|未获取条码|无码收银|12.5|1|1|12.5|12.5|12.5|… The typed text is
    // stored four times without reformatting, the member fields show the default customer, and the
    // time comes from the clock set above.
    EXPECT_EQ(row(), order + "|未获取条码|无码收银|" + a + "|1|1|" + a + "|" + a + "|" + a +
                         "|姓名|普通客户|0|0|2016-08-11 07:00:00|收银员甲||无码收银方式付款||");
    EXPECT_EQ(printer.jobs.size(), 1u);
    // A new sale: new order number, empty boxes, focus on the barcode box.
    EXPECT_NE(window->sale().order_number(), order);
    EXPECT_EQ(amount()->text(), "");
    EXPECT_EQ(remark(), "");
    EXPECT_EQ(window->focusWidget(), find<TextBox>("编辑框1"));
  }
}

TEST_F(NoCodeSaleTest, PrintsTheTicketOfTheStoredSale) {
  // A QR picture written as 1.jpg into the run directory becomes the shop picture once
  // load_shop_picture reads it.
  write_file_atomically(tdb.run_dir() / "1.jpg", make_qr_image("shop", 0, 4, 1.0).toStdString());
  TillProbe::load_shop_picture(*window);
  clock.set({2016, 8, 11, 7, 0, 0});
  const std::string order = window->sale().order_number();
  sell("12.5", [](QDialog& d) {
    d.findChild<TextBox*>("编辑框1")->set_text("散装糖果");
    d.findChild<QPushButton*>("按钮1")->click();
  });

  ASSERT_EQ(printer.jobs.size(), 1u);
  const auto& ticket = printer.jobs[0];
  EXPECT_EQ(ticket.printer, "TicketPrinter");
  EXPECT_TRUE(ticket.finished);
  EXPECT_FALSE(ticket.request.show_dialog);
  EXPECT_EQ(ticket.request.paper_kind, kPaperA4);
  // One " " line, nine "   " lines, the caption and four more blank lines run beside the shop
  // picture placed at y 1, 238 high.
  std::vector<std::string> expected = {" "};
  expected.insert(expected.end(), 9, "   ");
  expected.push_back("        扫一扫有惊喜");
  expected.insert(expected.end(), 4, "   ");
  // The no-code ticket has no item lines, member block or change. It carries only the sale note,
  // the remark as typed and the amount received.
  const std::vector<std::string> rest = {
      "   测试小店", " ", "   ", "收银员：收银员甲", "单据号：" + order, "时间：2016年8月11日7时",
      kSeparator, "销售数据为【无码收银】", "备注：", "散装糖果", kSeparator, "实收：12.5",
      kSeparator, std::string(6, ' '), "感谢惠顾", "欢迎再来", "祝您愉快", "客服电话：400-100",
      "加盟热线：800-200"};
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(ticket.texts(), expected);
  const auto pictures = ticket.pictures();
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].x, 95);
  EXPECT_EQ(pictures[0].y, 1);
  EXPECT_EQ(pictures[0].width, 238);
  EXPECT_EQ(pictures[0].height, 238);
  EXPECT_FALSE(pictures[0].picture.isNull());
  // Once printing is over, the print unit holds no unfinished job.
  EXPECT_FALSE(window->print_unit().has_job());
}

TEST_F(NoCodeSaleTest, TheRemarkIsKeptHoweverTheWindowCloses) {
  struct Case {
    const char* what;
    const char* typed;  // nullptr: left as shown
    bool close_box;
    const char* stored;
  };
  // The remark is stored in spmc7 whether the window closes by its button or by its close box. An
  // emptied remark is stored empty and does not fall back to the text first shown.
  const Case cases[] = {
      {"confirmed as shown", nullptr, false, "无码收银"},
      {"typed and confirmed", "散装糖果", false, "散装糖果"},
      {"typed and closed by the close box", "手写备注", true, "手写备注"},
      {"emptied and closed", "", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tdb.exec("delete from xsdh");
    sell("3", [&](QDialog& d) {
      // typed is nullptr only in the first case, which keeps the default the window shows.
      if (c.typed) d.findChild<TextBox*>("编辑框1")->set_text(c.typed);
      if (c.close_box)
        d.close();
      else
        d.findChild<QPushButton*>("按钮1")->click();
    });
    EXPECT_EQ(tdb.scalar("select spmc7 from xsdh"), c.stored);
    EXPECT_EQ(rows(), "1");
  }
}

TEST_F(NoCodeSaleTest, WithPrintingOffTheSaleIsStoredAndNothingPrints) {
  // With the printing flag set to 假, the sale is still stored and the amount box cleared, but no
  // job is recorded.
  ShopSettings(tdb.run_dir()).set_ticket_printing("假");
  sell("8");
  EXPECT_EQ(rows(), "1");
  EXPECT_TRUE(printer.jobs.empty());
  EXPECT_EQ(amount()->text(), "");
}

TEST_F(NoCodeSaleTest, AFailingInsertIsReportedAndPrintsNothing) {
  // The trigger refuses only rows whose spmc7 is 坏. Because the remark is stored in spmc7, typing
  // 坏 in the remark window makes exactly this sale fail. MySQL reports such a SIGNAL as error
  // 1644, which is the number the message shows.
  tdb.exec("create trigger refuse_bad before insert on xsdh for each row "
           "if new.spmc7='坏' then signal sqlstate '45000' set message_text='x'; end if");
  tdb.exec("insert into spzj set tm2='A',pm2='可乐',xsj2='3',hyj2='3',jhl2='10',spzt2='启用'");
  find<TextBox>("编辑框1")->set_text("A");
  // A cart line is added so the test can show that the failed sale leaves the cart as it was.
  TillProbe::add_goods_to_cart(*window);
  const std::string order = window->sale().order_number();
  sell("9.9", [](QDialog& d) {
    d.findChild<TextBox*>("编辑框1")->set_text("坏");
    d.findChild<QPushButton*>("按钮1")->click();
  });
  EXPECT_EQ(rows(), "0");
  EXPECT_TRUE(printer.jobs.empty());
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_EQ(boxes.shown.back().title, "错误");
  // The message nests three texts joined by colons and ends with the database's error number.
  EXPECT_EQ(boxes.last_text(),
            "无码收银没有保存，请重试：销售记录无法保存：数据库拒绝了写入（错误1644）");
  // Nothing is lost: amount, remark, cart and order number stay.
  EXPECT_EQ(amount()->text(), "9.9");
  EXPECT_EQ(remark(), "坏");
  EXPECT_EQ(window->sale().line_count(), 1);
  EXPECT_EQ(window->sale().order_number(), order);

  // Once the cause is gone the same sale goes through.
  tdb.exec("drop trigger refuse_bad");
  // With the trigger gone, the retry reuses the amount still in the box and a new remark.
  sell("9.9", [](QDialog& d) {
    d.findChild<TextBox*>("编辑框1")->set_text("好");
    d.findChild<QPushButton*>("按钮1")->click();
  });
  // concat has no separator here, so the result reads remark 好 then amount 9.9.
  EXPECT_EQ(tdb.scalar("select concat(spmc7,ssk7) from xsdh"), "好9.9");
  EXPECT_EQ(printer.jobs.size(), 1u);
}

TEST_F(NoCodeSaleTest, ASaleThatMayBeStoredIsToldAndNotLeftForASecondPress) {
  // The till works under an account of its own that is gone by the time the
  // answer of its commit is lost: the connection cannot be renewed, so
  // whether the sale was stored cannot be told.
  const std::string account = "gone_" + tdb.store_name();
  // The account gets rights on the store schema only long enough to connect. Once it is dropped, a
  // reconnect under it would be refused.
  tdb.exec("create user '" + account + "'@'%'");
  tdb.exec("grant all on " + tdb.store_name() + ".* to '" + account + "'@'%'");
  DbHandle till = db_connect(test_db_address(), account, "", tdb.store_name(), 3306);
  ASSERT_TRUE(till);
  // The window's store connection is swapped for this one, so the fault set below hits the sale's
  // commit.
  store_db.replace(till);
  tdb.exec("drop user '" + account + "'@'%'");
  const std::string order = window->sale().order_number();
  // The commit reaches the database but its answer is lost, so a row exists below while the window
  // cannot know that it does.
  till->set_next_commit_fault(DbCommitFault::LoseCommitAnswer);
  sell("9.9", [](QDialog& d) {
    d.findChild<TextBox*>("编辑框1")->set_text("散装");
    d.findChild<QPushButton*>("按钮1")->click();
  });

  // One row: the commit did take effect.
  EXPECT_EQ(rows(), "1");
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_EQ(boxes.shown.back().title, "错误");
  EXPECT_EQ(boxes.last_text(), "保存时与数据库的连接中断，无法确认单据号" + order +
                                   "的销售是否已经保存。请不要重新收款：连接恢复后先查询这张单据。");
  EXPECT_TRUE(printer.jobs.empty());
  // A new sale, as after a stored one: nothing is left to record again.
  EXPECT_NE(window->sale().order_number(), order);
  // The window starts a new sale, as after a stored one, so a second press cannot record the same
  // payment twice.
  EXPECT_EQ(amount()->text(), "");
  EXPECT_EQ(remark(), "");
  EXPECT_EQ(window->focusWidget(), find<TextBox>("编辑框1"));
}

TEST_F(NoCodeSaleTest, TheCartIsDiscardedUnsoldAndTheMemberStays) {
  tdb.exec("insert into spzj set tm2='A',pm2='可乐',xsj2='3',hyj2='3',jhl2='10',spzt2='启用'");
  tdb.exec("insert into xzhy set hykh6='M1',hyfl6='金卡',hyxm6='张三',ye6='200',jf6='7'");
  find<TextBox>("编辑框3")->set_text("M1");
  // Loads the member typed in 编辑框3 into the sale, which puts the member's name in 透明标签5.
  window->show_member_on_cashier();
  find<TextBox>("编辑框1")->set_text("A");
  TillProbe::add_goods_to_cart(*window);
  ASSERT_EQ(window->sale().line_count(), 1);

  sell("20");
  EXPECT_EQ(window->sale().line_count(), 0);
  // jhl2 of the goods row and jf6 of the member row keep their values: the no-code sale does not
  // sell the cart's goods or add points.
  EXPECT_EQ(tdb.scalar("select jhl2 from spzj"), "10");
  EXPECT_EQ(tdb.scalar("select jf6 from xzhy"), "7");
  EXPECT_EQ(rows(), "1");
  // The member loaded before the sale is copied into its row and stays on the cashier window
  // afterwards.
  EXPECT_EQ(tdb.scalar("select concat_ws('|',hyxm7,hydj7,gsye7,gsjf7,hykh7) from xsdh"),
            "张三|金卡|200|7|M1");
  EXPECT_EQ(find<QLabel>("透明标签5")->text(), "张三");
  EXPECT_EQ(find<TextBox>("编辑框3")->text(), "M1");
}

}  // namespace
}  // namespace kasvel
