#include "cashier_fixture.h"
#include "payment_window.h"
#include "recording_printer.h"
#include "recording_sound.h"
#include "sale_records.h"
#include "sql_quote.h"
#include "text_box.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <thread>

namespace kasvel {
namespace {

using namespace test;

class SaleCommitTest : public CashierFixture {
 protected:
  void SetUp() override {
    CashierFixture::SetUp();
    write_setting("Numerical 1", "1");
    write_setting("Small ticket printing", "真");
    write_setting("Small ticket printer1", "TicketPrinter");
    write_setting("sfzyzfl", "跨境");
  }
  std::string goods(const std::string& code, const std::string& name, const std::string& price,
                    const std::string& stock, const std::string& category = "饮料") {
    tdb.exec("insert into spzj set tm2=" + sql_text(code) + ",pm2=" + sql_text(name) + ",xsj2=" +
             sql_text(price) + ",hyj2=" + sql_text(price) + ",jhj2='1',jhl2=" + sql_text(stock) +
             ",fl2=" + sql_text(category) + ",spzt2='启用',jsjf2='启用',yxdz2='启用'");
    return tdb.scalar("select max(spzjid2) from spzj");
  }
  void scan(const std::string& code, bool returned = false) {
    find<QPushButton>("图形按钮7")->setChecked(returned);
    find<TextBox>("编辑框1")->set_text(code);
    window->add_goods_to_cart();
  }
  void member(const std::string& points) {
    tdb.exec("insert into xzhy set hykh6='M1',hyfl6='金卡',hyxm6='张三',hydh6='138',ye6='200',jf6=" +
             sql_text(points) + ",hysr6='',lxdz6=''");
    tdb.exec("insert into hyfl set flmc5='金卡',hyzk5='0.9'");
    find<TextBox>("编辑框3")->set_text("M1");
    window->show_member_on_cashier();
  }
  // Settles the cart and, in the payment window, types `received` and
  // presses the commit key; `also` runs before the commit.
  void pay(const std::string& received, std::function<void(PaymentWindow&)> also = {}) {
    opener.on_open = [&, received, also](QDialog& d) {
      if (d.objectName() == "CustomsIdWindow") {
        const std::pair<const char*, const char*> boxes[] = {
            {"编辑框1", "李四"}, {"编辑框2", "13800005678"}, {"编辑框3", "北京"}, {"编辑框4", "110101"}};
        for (auto [name, text] : boxes) d.findChild<TextBox*>(name)->set_text(text);
        d.findChild<QPushButton*>("图形按钮1")->click();
        return;
      }
      auto& w = static_cast<PaymentWindow&>(d);
      payment = &w;
      w.box("编辑框2")->set_text(received);
      if (also) also(w);
      w.findChild<QPushButton*>("图形按钮11")->click();
      still_open = w.isVisible();
      member_kept = window->member_loaded();
      payment = nullptr;
    };
    window->settle_sale();
  }
  std::vector<std::string> column(const std::string& sql) {
    std::vector<std::string> out;
    DbHandle db = tdb.connect_store();
    DbRows rows = db_query(db, sql);
    for (std::uint64_t i = 0; rows && i < db_row_count(rows); ++i, db_next_row(rows)) {
      std::string value;
      db_read_field(rows, 0, value);
      out.push_back(value);
    }
    return out;
  }
  bool receipt_printed() const {
    for (auto& job : printer.jobs)
      for (auto& t : job.texts())
        if (t.find("单据号：") != std::string::npos) return true;
    return false;
  }

  PaymentWindow* payment = nullptr;  // while one is open
  bool still_open = false;
  bool member_kept = false;
};

TEST_F(SaleCommitTest, ASaleIsRecordedWholeAndPrinted) {
  std::string a = goods("A", "可乐", "10", "50");
  std::string b = goods("B", "奶粉", "7.5", "30", "跨境");
  std::string c = goods("C", "退货品", "5", "10");
  write_setting("sfzyz", "真");
  open();
  member("100");
  scan("A");
  scan("A");
  scan("B");
  scan("C", true);
  const std::string order = window->order_number();
  pay("30", [](PaymentWindow& w) {
    w.box("提醒日期1")->set_text("2016年8月11日");
    w.box("提醒日期2")->set_text("2016年9月1日");
  });
  EXPECT_FALSE(still_open);
  // Stock: stored now minus the quantity; the return line puts one back.
  EXPECT_EQ(column("select jhl2 from spzj order by spzjid2"),
            (std::vector<std::string>{"48", "29", "11"}));
  // Points: 100 + (18 + 7 − 5).
  EXPECT_EQ(tdb.scalar("select jf6 from xzhy"), "120");
  EXPECT_EQ(column("select concat_ws('|',xsdh7,sptm7,spmc7,yj7,zk7,sl7,xj7,xiaoji7,ssk7,hyxm7,hydj7,"
                   "gsye7,gsjf7,syyxm7,hykh7,fkfs7,spjj7,ifnull(sfz_sjh,'null'),ifnull(sfz_xm,'null')) "
                   "from xsdh order by xsdhid7"),
            (std::vector<std::string>{
                order + "|A|可乐|10|0.9|2|9|18|20.25|张三|金卡|200|100|收银员甲|M1|现金付款|1||",
                order + "|B|奶粉|7.5|0.9|1|6.75|6.75|20.25|张三|金卡|200|100|收银员甲|M1|现金付款|1|"
                        "13800005678|李四",
                order + "|C|退货品|5|0.9|-1|4.5|-4.5|20.25|张三|金卡|200|100|收银员甲|M1|现金付款|1||"}));
  EXPECT_EQ(column("select concat_ws('|',tixokssj,tixojssj,tixodh,tixotxgl) from tixo"),
            std::vector<std::string>(3, "2016年8月11日|2016年9月1日|" + order + "|未联系"));
  EXPECT_TRUE(receipt_printed());
  EXPECT_EQ(chime.played.size(), 1u);
  // A new sale: empty cart, new number, ordinary customer, customs data gone.
  EXPECT_EQ(window->cart_line_count(), 0);
  EXPECT_NE(window->order_number(), order);
  EXPECT_FALSE(window->member_loaded());
  EXPECT_EQ(window->customs().phone, "");
}

TEST_F(SaleCommitTest, WithoutAMemberAndWithoutPrinting) {
  write_setting("Small ticket printing", "假");
  goods("A", "可乐", "3", "5");
  open();
  window->customs() = {"139", "王", "1", "x"};
  scan("A");
  pay("3");
  EXPECT_EQ(column("select concat_ws('|',hyxm7,hydj7,gsye7,gsjf7,hykh7,fkfs7) from xsdh"),
            std::vector<std::string>{"姓名|普通客户|0|0||现金付款"});
  EXPECT_TRUE(printer.jobs.empty());
  // Emptied after every completed sale, printed or not.
  EXPECT_EQ(window->customs().phone, "");
}

TEST_F(SaleCommitTest, RefusalsRecordNothing) {
  goods("A", "可乐", "3", "5");
  open();
  member("10");
  scan("A");
  struct Case {
    const char* received;
    const char* toast;
    const char* message;
  };
  const Case cases[] = {{"", "数据不得为空！！！", ""},
                        {"2.69", "-", "实收金额少于应付金额，请重新输入实收金额！"}};
  for (const Case& c : cases) {
    show_toast("-");
    boxes.shown.clear();
    // Closing the payment window after the last round reset the member.
    find<TextBox>("编辑框3")->set_text("M1");
    window->show_member_on_cashier();
    pay(c.received);
    EXPECT_TRUE(still_open);
    EXPECT_EQ(last_toast_text(), c.toast);
    EXPECT_EQ(boxes.last_text(), c.message);
    EXPECT_EQ(tdb.scalar("select count(*) from xsdh"), "0");
    EXPECT_EQ(tdb.scalar("select jhl2 from spzj"), "5");
    EXPECT_EQ(window->cart_line_count(), 1);
    EXPECT_TRUE(member_kept);
    EXPECT_FALSE(receipt_printed());
  }
}

TEST_F(SaleCommitTest, AFailingWriteLeavesEverythingAsItWas) {
  tdb.exec("create trigger refuse_bad before insert on xsdh for each row "
           "begin if new.spmc7='坏' then signal sqlstate '45000' set message_text='refused'; end if; end");
  std::string a = goods("A", "可乐", "3", "5");
  goods("B", "坏", "4", "9");
  open();
  member("10");
  scan("A");
  scan("B");
  const std::string order = window->order_number();
  pay("7");
  EXPECT_TRUE(still_open);
  EXPECT_EQ(boxes.shown.back().title, "错误");
  EXPECT_NE(boxes.last_text().find("本次销售没有保存"), std::string::npos);
  EXPECT_EQ(tdb.scalar("select count(*) from xsdh"), "0");
  EXPECT_EQ(column("select jhl2 from spzj order by spzjid2"), (std::vector<std::string>{"5", "9"}));
  EXPECT_EQ(tdb.scalar("select jf6 from xzhy"), "10");
  EXPECT_EQ(window->cart_line_count(), 2);
  EXPECT_EQ(window->order_number(), order);
  EXPECT_FALSE(receipt_printed());
}

TEST_F(SaleCommitTest, ALostConnectionLeavesEverythingAsItWas) {
  goods("A", "可乐", "3", "5");
  open();
  scan("A");
  std::string id;
  db_read_field(db_query(store_db.get(), "select connection_id()"), 0, id);
  tdb.exec("kill " + id);
  pay("3");
  EXPECT_TRUE(still_open);
  EXPECT_EQ(boxes.shown.back().title, "错误");
  EXPECT_EQ(tdb.scalar("select count(*) from xsdh"), "0");
  EXPECT_EQ(tdb.scalar("select jhl2 from spzj"), "5");
  EXPECT_EQ(window->cart_line_count(), 1);
}

TEST_F(SaleCommitTest, SalesElsewhereStillCount) {
  std::string a = goods("A", "可乐", "3", "50");
  open();
  scan("A");
  scan("A");
  // Another till sells five between the scan and the payment.
  tdb.exec("update spzj set jhl2='45'");
  pay("6");
  EXPECT_EQ(tdb.scalar("select jhl2 from spzj"), "43");
}

TEST_F(SaleCommitTest, TwoTillsAtOnceKeepTheExactStock) {
  std::string a = goods("A", "可乐", "3", "1000");
  CartRow line{"A", "可乐", "3", "1", "1", "3", "3", a, "1000", "1", "0", ""};
  auto sell = [&] {
    DbHandle db = tdb.connect_store();
    SaleHeader sale;
    sale.order_number = "1";
    sale.payment_kind = "现金付款";
    sale.sold_at = "2016-08-11 06:20:30";
    for (int i = 0; i < 20; ++i) {
      SaleOutcome outcome = record_sale(db, sale, {line});
      EXPECT_TRUE(outcome.ok) << outcome.error;
    }
  };
  std::thread one(sell), two(sell);
  one.join();
  two.join();
  EXPECT_EQ(tdb.scalar("select jhl2 from spzj"), "960");
  EXPECT_EQ(tdb.scalar("select count(*) from xsdh"), "40");
}

TEST_F(SaleCommitTest, ASecondClickWhileCommittingDoesNothing) {
  goods("A", "可乐", "3", "5");
  open();
  scan("A");
  boxes.on_ask = [&](const ScriptedMessageBox::Shown& shown) {
    if (shown.title == "温馨提示：" && payment)
      payment->findChild<QPushButton*>("按钮16")->click();
  };
  pay("3");
  boxes.on_ask = nullptr;
  EXPECT_EQ(tdb.scalar("select count(*) from xsdh"), "1");
  EXPECT_EQ(tdb.scalar("select jhl2 from spzj"), "4");
}

}  // namespace
}  // namespace kasvel
