#include "floor.h"
#include "cashier_fixture.h"
#include "till_probe.h"
#include "customer_display.h"
#include "display_line.h"
#include "payment_window.h"
#include "recording_printer.h"
#include "recording_sound.h"
#include "numbers.h"
#include "own_db_server.h"
#include "tcp_forwarder.h"
#include "sale_records.h"
#include "sale_sending.h"
#include "sql_quote.h"
#include "text_box.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <random>
#include <functional>
#include <mutex>
#include <thread>
#include <tuple>

namespace kasvel {
namespace {

using namespace test;

class SaleCommitTest : public CashierFixture {
 protected:
  void SetUp() override {
    CashierFixture::SetUp();
    ShopSettings(tdb.run_dir()).set_points_ratio("1");
    ShopSettings(tdb.run_dir()).set_ticket_printing("真");
    ShopSettings(tdb.run_dir()).set_ticket_printer("TicketPrinter");
    ShopSettings(tdb.run_dir()).set_customs_category("跨境");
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
    TillProbe::add_goods_to_cart(*window);
  }
  void member(const std::string& points) {
    tdb.exec("insert into xzhy set hykh6='M1',hyfl6='金卡',hyxm6='张三',hydh6='138',ye6='200',jf6=" +
             sql_text(points) + ",hysr6='',lxdz6=''");
    tdb.exec("insert into hyfl set flmc5='金卡',hyzk5='0.9'");
    find<TextBox>("编辑框3")->set_text("M1");
    window->show_member_on_cashier();
  }
  // Fills the customs ID window with the buyer 李四 and confirms it.
  static void fill_customs_id(QDialog& d) {
    const std::pair<const char*, const char*> boxes[] = {
        {"编辑框1", "李四"}, {"编辑框2", "13800005678"}, {"编辑框3", "北京"}, {"编辑框4", "110101"}};
    for (auto [name, text] : boxes) d.findChild<TextBox*>(name)->set_text(text);
    d.findChild<QPushButton*>("图形按钮1")->click();
  }
  // Settles the cart and, in the payment window, types `received` and
  // presses the commit key; `also` runs before the commit.
  void pay(const std::string& received, std::function<void(PaymentWindow&)> also = {}) {
    opener.on_open = [&, received, also](QDialog& d) {
      if (d.objectName() == "CustomsIdWindow") {
        fill_customs_id(d);
        return;
      }
      auto& w = static_cast<PaymentWindow&>(d);
      payment = &w;
      box_of(w, "编辑框2")->set_text(received);
      if (also) also(w);
      w.findChild<QPushButton*>("图形按钮11")->click();
      still_open = w.isVisible();
      member_kept = window->sale().member_loaded();
      payment = nullptr;
    };
    TillProbe::settle_sale(*window);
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

  // The pole display on, on `display`; no tickets.
  void show_on(const DisplayLine& display) {
    const ShopSettings settings(tdb.run_dir());
    settings.set_customer_display_device(display.device());
    settings.set_customer_display_port("1");
    settings.set_customer_display("真");
    settings.set_ticket_printing("假");
  }

  // Everything the till sent to the display so far, once the events the
  // sale left are handled: read up to a marker sent after it.
  std::string sent_to_display(DisplayLine& display) {
    QApplication::processEvents();
    send_to_display_when_on(window->display_port(), boxes, services.settings(), "END",
                            lamp::kCart);
    const std::string marker = "\x1bs1\x1bQAEND\r";
    std::string sent;
    while (sent.size() < 4096 && !sent.ends_with(marker)) {
      const std::string byte = display.read(1);
      if (byte.empty()) break;
      sent += byte;
    }
    EXPECT_TRUE(sent.ends_with(marker)) << sent;
    if (sent.ends_with(marker)) sent.resize(sent.size() - marker.size());
    return sent;
  }

  // The till's store connection through `link`, opened just after the
  // connection a keep-alive renewal opened, which is returned: older on the
  // server than the till's link (a lower id), it may take the till's place
  // in the slot at any moment.
  DbHandle till_behind_a_renewal(TcpForwarder& link) {
    DbHandle renewal = tdb.connect_store();
    store_db.replace(db_connect(link.host(), "root", "", tdb.store_name(), link.port()));
    EXPECT_TRUE(renewal && store_db.get());
    if (renewal && store_db.get()) EXPECT_LT(renewal->server_id(), store_db.get()->server_id());
    return renewal;
  }

  PaymentWindow* payment = nullptr;  // while one is open
  bool still_open = false;
  bool member_kept = false;
};

TEST_F(SaleCommitTest, ASaleIsRecordedWholeAndPrinted) {
  std::string a = goods("A", "可乐", "10", "50");
  std::string b = goods("B", "奶粉", "7.5", "30", "跨境");
  std::string c = goods("C", "退货品", "5", "10");
  ShopSettings(tdb.run_dir()).set_customs_id("真");
  open();
  member("100");
  scan("A");
  scan("A");
  scan("B");
  scan("C", true);
  const std::string order = window->sale().order_number();
  pay("30", [](PaymentWindow& w) {
    // As the reminder date window hands them over.
    static_cast<SaleReminderDates&>(w).set_reminder_dates("2016年8月11日", "2016年9月1日");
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
  EXPECT_EQ(window->sale().line_count(), 0);
  EXPECT_EQ(cart_rows(), 0);
  EXPECT_EQ(find<QLabel>("透明标签3")->text(), "￥0");
  EXPECT_EQ(find<QLabel>("透明标签2")->text(), "共计 0 件商品");
  EXPECT_NE(window->sale().order_number(), order);
  EXPECT_FALSE(window->sale().member_loaded());
  EXPECT_EQ(window->sale().customs().phone, "");
  // The next sale's first scan is drawn alone in the emptied cart.
  scan("A");
  ASSERT_EQ(cart_rows(), 1);
  EXPECT_EQ(cart_text(0, 1).toStdString(), "可乐");
}

TEST_F(SaleCommitTest, WithoutAMemberAndWithoutPrinting) {
  ShopSettings(tdb.run_dir()).set_ticket_printing("假");
  goods("A", "可乐", "3", "5");
  open();
  window->sale().customs() = {"139", "王", "1", "x"};
  scan("A");
  pay("3");
  EXPECT_EQ(column("select concat_ws('|',hyxm7,hydj7,gsye7,gsjf7,hykh7,fkfs7) from xsdh"),
            std::vector<std::string>{"姓名|普通客户|0|0||现金付款"});
  EXPECT_TRUE(printer.jobs.empty());
  // Emptied after every completed sale, printed or not.
  EXPECT_EQ(window->sale().customs().phone, "");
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
    toast.show("-");
    boxes.shown.clear();
    // Closing the payment window after the last round reset the member.
    find<TextBox>("编辑框3")->set_text("M1");
    window->show_member_on_cashier();
    pay(c.received);
    EXPECT_TRUE(still_open);
    EXPECT_EQ(toast.last_text(), c.toast);
    EXPECT_EQ(boxes.last_text(), c.message);
    EXPECT_EQ(tdb.scalar("select count(*) from xsdh"), "0");
    EXPECT_EQ(tdb.scalar("select jhl2 from spzj"), "5");
    EXPECT_EQ(window->sale().line_count(), 1);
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
  const std::string order = window->sale().order_number();
  pay("7");
  EXPECT_TRUE(still_open);
  EXPECT_EQ(boxes.shown.back().title, "错误");
  EXPECT_NE(boxes.last_text().find("本次销售没有保存"), std::string::npos);
  EXPECT_EQ(tdb.scalar("select count(*) from xsdh"), "0");
  EXPECT_EQ(column("select jhl2 from spzj order by spzjid2"), (std::vector<std::string>{"5", "9"}));
  EXPECT_EQ(tdb.scalar("select jf6 from xzhy"), "10");
  EXPECT_EQ(window->sale().line_count(), 2);
  EXPECT_EQ(window->sale().order_number(), order);
  EXPECT_FALSE(receipt_printed());
}

// The server ends every connection of the till (an administrator's kill, as
// a restart of the server or a blip of the network does): the next scan,
// member and sale go on over connections opened again.
TEST_F(SaleCommitTest, ConnectionsTheServerEndedAreOpenedAgainForTheNextSale) {
  goods("A", "可乐", "3", "5");
  open();
  scan("A");
  pay("3");
  ASSERT_FALSE(still_open);
  for (DbSlot* slot : {&tsv.databases.store_db, &tsv.databases.lookup_db,
                       &tsv.databases.spare_db, &tsv.databases.shop_db}) {
    std::string id;
    db_read_field(db_query(slot->get(), "select connection_id()"), 0, id);
    tdb.exec("kill " + id);
  }
  member("10");
  scan("A");
  EXPECT_EQ(window->sale().line_count(), 1);
  EXPECT_TRUE(window->sale().member_loaded());
  pay("3");
  EXPECT_FALSE(still_open) << boxes.last_text();
  EXPECT_EQ(tdb.scalar("select count(*) from xsdh"), "2");
  EXPECT_EQ(tdb.scalar("select jhl2 from spzj"), "3");
}

// The till's server goes away and comes back (restarted, or killed and
// started again): while it is away a scan tells the cashier so and adds
// nothing; seconds after it answers again the next sale is stored.
TEST_F(SaleCommitTest, ATillSellsAgainOnceItsServerAnswersAgain) {
  OwnDbServer server;
  ASSERT_TRUE(server.running());
  ASSERT_TRUE(server.create_databases(tdb.store_name(), tdb.shop_name()));
  const DbHandle admin = server.connect(tdb.store_name());
  ASSERT_TRUE(db_execute(admin, "insert into spzj set tm2='A',pm2='可乐',xsj2='3',hyj2='3',"
                                "jhj2='1',jhl2='50',fl2='饮料',spzt2='启用',jsjf2='启用',yxdz2='启用'"));
  for (DbSlot* slot : {&tsv.databases.store_db, &tsv.databases.lookup_db, &tsv.databases.spare_db})
    slot->replace(server.connect(tdb.store_name()));
  tsv.databases.shop_db.replace(server.connect(tdb.shop_name()));
  open();
  const auto stored = [&] {
    std::string count;
    db_read_field(db_query(server.connect(tdb.store_name()), "select count(*) from xsdh"), 0,
                  count);
    return count;
  };
  scan("A");
  pay("3");
  ASSERT_EQ(stored(), "1");
  for (const std::string way : {"restarted", "killed and started again"}) {
    SCOPED_TRACE(way);
    if (way == "restarted") {
      scan("A");
      ASSERT_TRUE(server.halt());
      // Paid while the server is away: not stored, and said so.
      pay("3");
      EXPECT_TRUE(still_open);
      EXPECT_EQ(boxes.last_text(), "本次销售没有保存，请重试：数据库无法保存本次销售：无法连接数据库服务器（错误2003）");
      EXPECT_EQ(window->sale().line_count(), 1);
      scan("A");
      EXPECT_EQ(boxes.last_text(),
                "无法查询商品，请稍后重试：无法连接数据库服务器（错误2003）");
      EXPECT_EQ(window->sale().line_count(), 1);
      EXPECT_EQ(find<TextBox>("编辑框1")->text_utf8(), "A");
      ASSERT_TRUE(server.restart());
      // A new connect is tried at most once a second.
      std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    } else {
      ASSERT_TRUE(server.crash());
      scan("A");
    }
    const std::size_t told = boxes.shown.size();
    EXPECT_EQ(window->sale().line_count(), 1);
    pay("3");
    EXPECT_FALSE(still_open) << boxes.last_text();
    EXPECT_EQ(boxes.shown.size(), told + 1);  // the cashier's confirmation only
  }
  EXPECT_EQ(stored(), "3");
}

// The till and its server on two machines, the link between them dead
// without a word (a cable pulled, a switch off): the cashier is told within
// seconds that the database cannot be reached, a sale with the please-wait
// notice up meanwhile, and nothing is taken for not found. Once the link is
// back the sale is stored, once, and the next scan goes in.
TEST_F(SaleCommitTest, ATillOnADeadLinkTellsTheCashierInTimeAndSellsOnceItIsBack) {
  goods("A", "可乐", "3", "50");
  tdb.exec("insert into xzhy set hykh6='M1',hyfl6='金卡',hyxm6='张三',hydh6='138',ye6='200',"
           "jf6='10',hysr6='',lxdz6=''");
  TcpForwarder link(test_db_address(), 3306);
  ASSERT_NE(link.port(), 0u);
  for (DbSlot* slot : {&tsv.databases.store_db, &tsv.databases.lookup_db, &tsv.databases.spare_db})
    slot->replace(db_connect(link.host(), "root", "", tdb.store_name(), link.port()));
  tsv.databases.shop_db.replace(db_connect(link.host(), "root", "", tdb.shop_name(), link.port()));
  open();
  scan("A");
  pay("3");
  ASSERT_FALSE(still_open) << boxes.last_text();
  scan("A");
  ASSERT_EQ(window->sale().line_count(), 1);
  const std::string order = window->sale().order_number();

  link.stop_forwarding();
  const int notices = tsv.please_wait.shows;
  const long long sale = milliseconds_of([&] { pay("3"); });
  EXPECT_LE(sale, 20000);
  EXPECT_TRUE(still_open);
  EXPECT_GT(tsv.please_wait.shows, notices);
  EXPECT_NE(boxes.last_text().find("单据号" + order), std::string::npos) << boxes.last_text();

  struct LookUp {
    const char* what;
    std::function<void()> run;
    const char* told;
  };
  const LookUp kLookUps[] = {
      {"a scan", [&] { scan("A"); }, "无法查询商品，请稍后重试："},
      {"a member card",
       [&] {
         find<TextBox>("编辑框3")->set_text("M1");
         window->show_member_on_cashier();
       },
       "无法查询会员，请稍后重试："},
      {"a keyword search",
       [&] {
         opener.on_open = [](QDialog& d) {
           d.findChild<TextBox*>("编辑框1")->set_text("可乐");
           d.findChild<QPushButton*>("图形按钮1")->click();
           d.reject();
         };
         find<QComboBox>("组合框1")->setCurrentIndex(2);
         TillProbe::choose_entry_mode(*window);
       },
       "无法查询商品，请稍后重试："},
  };
  // The till stays drawn while a look-up waits on the dead link: every wait
  // of the window thread serves its windows.
  int waits = 0, unserved = 0;
  db_set_window_wait_watch([&](bool serving) {
    ++waits;
    if (!serving) ++unserved;
  });
  for (const LookUp& look_up : kLookUps) {
    SCOPED_TRACE(look_up.what);
    boxes.shown.clear();
    waits = unserved = 0;
    EXPECT_LE(milliseconds_of(look_up.run), 5000);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.last_text().starts_with(look_up.told)) << boxes.last_text();
    EXPECT_GT(waits, 0);
    EXPECT_EQ(unserved, 0);
  }
  db_set_window_wait_watch(nullptr);
  EXPECT_EQ(window->sale().line_count(), 1);
  EXPECT_EQ(find<TextBox>("编辑框1")->text_utf8(), "A");

  link.resume_forwarding();
  pay("3");
  EXPECT_FALSE(still_open) << boxes.last_text();
  EXPECT_EQ(tdb.scalar("select count(*) from xsdh where xsdh7=" + sql_text(order)), "1");
  EXPECT_EQ(tdb.scalar("select count(*) from xsdh"), "2");
  EXPECT_EQ(tdb.scalar("select jhl2 from spzj"), "48");
  boxes.shown.clear();
  scan("A");
  EXPECT_TRUE(boxes.shown.empty()) << boxes.last_text();
  EXPECT_EQ(window->sale().line_count(), 1);
}

// A till whose account may not see every connection of the server (no
// PROCESS privilege: the server lists it only its own): the server ends the
// till's connection in the middle of a sale and keeps running. The sale is
// settled there and then, as for an account that sees everything: stored,
// it ends as a paid sale; not stored, the cashier is told so, and paying
// again stores it once.
TEST_F(SaleCommitTest, ATillWhoseAccountSeesOnlyItsOwnConnectionsSettlesASaleTheServerEnded) {
  const std::string user = tdb.store_name() + "_till";
  const std::string account = "'" + user + "'@'%'";
  tdb.exec("create or replace user " + account + " identified by 'pw'");
  tdb.exec("grant all on `" + tdb.store_name() + "`.* to " + account);
  tdb.exec("grant all on `" + tdb.shop_name() + "`.* to " + account);
  const auto login = [&](const std::string& database) {
    return db_connect(test_db_address(), user, "pw", database, 3306);
  };
  for (DbSlot* slot : {&tsv.databases.store_db, &tsv.databases.lookup_db, &tsv.databases.spare_db})
    slot->replace(login(tdb.store_name()));
  tsv.databases.shop_db.replace(login(tdb.shop_name()));
  goods("A", "可乐", "3", "50");
  open();
  struct Case {
    const char* what;
    bool stored;
  };
  const Case kCases[] = {{"killed while it waits for another till's lock", false},
                         {"ended once its commit's answer was lost", true}};
  int sold = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    scan("A");
    const std::string order = window->sale().order_number();
    const std::string stored = "select count(*) from xsdh where xsdh7=" + sql_text(order);
    boxes.shown.clear();
    const DbHandle other_till = tdb.connect_store();
    std::thread server;
    if (c.stored) {
      store_db.get()->set_next_commit_fault(DbCommitFault::LoseCommitAnswer);
    } else {
      // Another till holds the goods; once the sale waits for them, the
      // server ends the sale's connection.
      ASSERT_TRUE(db_execute(other_till, "start transaction"));
      ASSERT_TRUE(db_query(other_till, "select jhl2 from spzj for update"));
      server = std::thread([&] {
        const DbHandle admin = tdb.connect_store();
        for (int look = 0; look < 500; ++look) {
          std::string waiting;
          if (db_read_field(db_query(admin, "select id from information_schema.processlist "
                                            "where user=" + sql_text(user) +
                                            " and info like '%spzj%for update'"),
                            0, waiting)) {
            db_execute(admin, "kill connection " + waiting);
            return;
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      });
    }
    pay("3");
    if (server.joinable()) server.join();
    db_execute(other_till, "rollback");
    if (c.stored) {
      EXPECT_FALSE(still_open) << boxes.last_text();
      EXPECT_TRUE(receipt_printed());
      for (const auto& shown : boxes.shown) EXPECT_NE(shown.title, "错误") << shown.text;
    } else {
      EXPECT_TRUE(still_open);
      EXPECT_EQ(boxes.last_text(), "本次销售没有保存，请重试：与数据库的连接中断");
      EXPECT_EQ(tdb.scalar(stored), "0");
      pay("3");
      EXPECT_FALSE(still_open) << boxes.last_text();
    }
    EXPECT_EQ(tdb.scalar(stored), "1");
    EXPECT_EQ(tdb.scalar("select jhl2 from spzj"), std::to_string(50 - ++sold));
  }
  tdb.exec("drop user " + account);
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
  CartLine line{"A", "可乐", "3", "1", "1", "3", "3", a, "1000", "1", "0", ""};
  auto sell = [&](const std::string& till) {
    DbHandle db = tdb.connect_store();
    SaleHeader sale;
    sale.payment_kind = "现金付款";
    sale.sold_at = "2016-08-11 06:20:30";
    for (int i = 0; i < 20; ++i) {
      sale.order_number = till + std::to_string(i);
      SaleOutcome outcome = record_sale(db, sale, {line});
      EXPECT_TRUE(outcome.ok) << outcome.error;
    }
  };
  std::thread one(sell, "A"), two(sell, "B");
  one.join();
  two.join();
  EXPECT_EQ(tdb.scalar("select jhl2 from spzj"), "960");
  EXPECT_EQ(tdb.scalar("select count(*) from xsdh"), "40");
}

TEST_F(SaleCommitTest, ABuyersCustomsDataEndWithTheirSale) {
  goods("B", "奶粉", "7.5", "30", "跨境");
  goods("A", "可乐", "3", "30");
  ShopSettings(tdb.run_dir()).set_customs_id("真");
  const CustomsData first_buyer{"13800005678", "李四", "110101", "北京"};
  struct Case {
    const char* what;
    std::function<void()> end_without_payment;  // the first buyer's sale
    const char* next_code;                       // the next buyer's goods
  };
  const Case kCases[] = {
      {"payment window closed unpaid",
       [&] {
         opener.on_open = [&](QDialog& d) {
           if (d.objectName() == "CustomsIdWindow") {
             fill_customs_id(d);
             return;
           }
           EXPECT_EQ(window->sale().customs().name, "李四");
           d.reject();
         };
         TillProbe::settle_sale(*window);
       },
       "B"},
      {"a new sale", [&] { window->sale().customs() = first_buyer; window->start_new_sale(); }, "B"},
      {"the cart emptied",
       [&] {
         window->sale().customs() = first_buyer;
         select_cart_line(0);
         TillProbe::delete_cart_line(*window);
       },
       "B"},
      // Data left from elsewhere, and no customs goods in the sale: the
      // receipt has no customs note.
      {"a sale without customs goods", [&] { window->sale().customs() = first_buyer; }, "A"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    tdb.exec("delete from xsdh");
    printer.jobs.clear();
    open();
    scan(c.next_code);
    c.end_without_payment();
    if (window->sale().line_count() == 0) scan(c.next_code);
    // The next buyer pays through F12, which has no customs step.
    opener.on_open = [&](QDialog& d) {
      auto& w = static_cast<PaymentWindow&>(d);
      box_of(w, "编辑框2")->set_text("100");
      w.findChild<QPushButton*>("图形按钮11")->click();
    };
    TillProbe::settle_by_key(*window);
    EXPECT_EQ(tdb.scalar("select count(*) from xsdh"), "1");
    EXPECT_EQ(tdb.scalar("select concat(ifnull(sfz_xm,''),ifnull(sfz_sfzh,''),ifnull(sfz_sjh,'')) "
                         "from xsdh"),
              "");
    ASSERT_TRUE(receipt_printed());
    for (const auto& job : printer.jobs)
      for (const auto& text : job.texts())
        EXPECT_EQ(text.find("报关已记录"), std::string::npos) << text;
    delete window.data();
  }
}

TEST_F(SaleCommitTest, APaidSaleEndsWithTheChangeOnTheDisplay) {
  DisplayLine display(tdb.run_dir());
  ASSERT_TRUE(display.ready());
  show_on(display);
  goods("A", "可乐", "3", "5");
  open();
  window->show();
  scan("A");
  pay("10", [](PaymentWindow& w) {
    // As at the till: the payment window has the keyboard, the amount due
    // box the focus.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    box_of(w, "编辑框1")->setFocus();
  });
  ASSERT_FALSE(still_open);
  const std::string sent = sent_to_display(display);
  const std::string change = "\x1bs4\x1bQA7\r";
  EXPECT_TRUE(sent.ends_with(change)) << sent;
}

TEST_F(SaleCommitTest, AChosenCartLineLeavesThePaidSalesChangeOnTheDisplay) {
  // The new sale empties the cart and so takes its current line away: no
  // cashier moved in the cart, and the total must not replace the change the
  // customer reads.
  DisplayLine display(tdb.run_dir());
  ASSERT_TRUE(display.ready());
  show_on(display);
  goods("A", "可乐", "3", "5");
  goods("B", "雪碧", "4", "5");
  open();
  window->show();
  scan("A");
  scan("B");
  select_cart_line(1);
  pay("10");
  ASSERT_FALSE(still_open);
  ASSERT_EQ(cart_rows(), 0);
  const std::string sent = sent_to_display(display);
  EXPECT_TRUE(sent.ends_with("\x1bs4\x1bQA3\r")) << sent;
}

// A sale as a till records it, without a window.
struct DirectSale {
  SaleHeader header;
  std::vector<CartLine> lines;
};

class SaleRecordTest : public SaleCommitTest {
 protected:
  CartLine line_of(const std::string& id, const std::string& name, const std::string& quantity,
                  const std::string& category = "饮料") {
    return {name, name, "3", "1", quantity, "3", "3", id, "0", "1", "0", category};
  }
  SaleHeader header(const std::string& order) {
    SaleHeader sale;
    sale.order_number = order;
    sale.payment_kind = "现金付款";
    sale.sold_at = "2016-08-11 06:20:30";
    sale.cashier = "收银员甲";
    return sale;
  }
  // Every goods with 50 in stock, the member with 200 and 10 points, no
  // sales.
  void start_over() {
    tdb.exec("update spzj set jhl2='50'");
    tdb.exec("update xzhy set ye6='200', jf6='10'");
    tdb.exec("delete from xsdh");
  }
  std::string count(const std::string& table, const std::string& where = "1") {
    return tdb.scalar("select count(*) from " + table + " where " + where);
  }
  // A sale for the member `member_id` that earns 6 points and sets a
  // reminder for each line.
  SaleHeader member_sale(const std::string& order, const std::string& member_id) {
    SaleHeader sale = header(order);
    sale.member_id = member_id;
    sale.points_earned = "6";
    sale.reminder_start = "2016年8月11日";
    sale.reminder_due = "2016年9月1日";
    return sale;
  }
  // Stock of every goods, the member's balance and points, and the sales
  // and reminder rows, as one text.
  std::string sale_state() {
    return tdb.scalar(
        "select concat((select group_concat(jhl2 order by spzjid2) from spzj),'/',"
        "(select concat(ye6,'/',jf6) from xzhy),'/',(select count(*) from xsdh),'/',"
        "(select count(*) from tixo))");
  }
  // A member with 200 on the card and `points`; its id.
  std::string add_member(const std::string& points) {
    tdb.exec("insert into xzhy set hykh6='M1',hyfl6='金卡',hyxm6='张三',ye6='200',jf6=" +
             sql_text(points));
    return tdb.scalar("select xzhyid6 from xzhy");
  }
};

TEST_F(SaleRecordTest, ACommitWhoseAnswerIsLostIsLookedForBeforeAnythingIsSaid) {
  const std::string a = goods("A", "可乐", "3", "50");
  const std::string member_id = add_member("10");
  struct Case {
    const char* what;
    DbCommitFault fault;
    const char* path;  // "sale", "card", "no code"
    bool stored;
  };
  const Case kCases[] = {
      {"sale, answer lost", DbCommitFault::LoseCommitAnswer, "sale", true},
      {"sale, connection gone before", DbCommitFault::BreakBeforeCommit, "sale", false},
      {"card, answer lost", DbCommitFault::LoseCommitAnswer, "card", true},
      {"card, connection gone before", DbCommitFault::BreakBeforeCommit, "card", false},
      {"no code, answer lost", DbCommitFault::LoseCommitAnswer, "no code", true},
      {"no code, connection gone before", DbCommitFault::BreakBeforeCommit, "no code", false},
  };
  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    tdb.exec("update spzj set jhl2='50'");
    tdb.exec("update xzhy set ye6='200', jf6='10'");
    const std::string order = "order" + std::to_string(++n);
    SaleHeader sale = header(order);
    sale.member_id = member_id;
    sale.points_earned = "6";
    store_db.replace(tdb.connect_store());
    DbHandle db = store_db.get();
    db->set_next_commit_fault(c.fault);
    SaleOutcome outcome;
    const std::string path = c.path;
    if (path == "no code") {
      sale.amount = "9";
      outcome = record_no_code_sale(db, sale, "散装");
    } else {
      CardCharge charge{"6"};
      outcome = record_sale(db, sale, {line_of(a, "可乐", "2")}, path == "card" ? &charge : nullptr);
    }
    EXPECT_EQ(outcome.ok, c.stored) << outcome.error;
    EXPECT_FALSE(outcome.unknown);
    const std::string rows = count("xsdh", "xsdh7=" + sql_text(order));
    EXPECT_EQ(rows, c.stored ? "1" : "0");
    if (path != "no code") {
      EXPECT_EQ(tdb.scalar("select jhl2 from spzj"), c.stored ? "48" : "50");
      EXPECT_EQ(tdb.scalar("select jf6 from xzhy"), c.stored ? "16" : "10");
      EXPECT_EQ(tdb.scalar("select ye6 from xzhy"), c.stored && path == "card" ? "194" : "200");
      if (c.stored) {
        EXPECT_EQ(outcome.points_after, "16");
      }
    }
    if (!c.stored) {
      EXPECT_EQ(outcome.error, "与数据库的连接中断");
    }
    // The shared connection was opened again: the next statement works.
    EXPECT_TRUE(db_query(store_db.get(), "select 1"));
  }
}

TEST_F(SaleCommitTest, AStoredSaleWhoseAnswerWasLostEndsAsAPaidSale) {
  struct Case {
    const char* what;
    DbCommitFault fault;
    bool stored;
  };
  const Case kCases[] = {{"answer lost after the commit", DbCommitFault::LoseCommitAnswer, true},
                         {"connection gone before the commit", DbCommitFault::BreakBeforeCommit,
                          false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    tdb.exec("delete from spzj");
    tdb.exec("delete from xsdh");
    goods("A", "可乐", "3", "5");
    open();
    scan("A");
    const std::string order = window->sale().order_number();
    boxes.shown.clear();
    printer.jobs.clear();
    store_db.get()->set_next_commit_fault(c.fault);
    pay("3");
    EXPECT_EQ(tdb.scalar("select count(*) from xsdh"), c.stored ? "1" : "0");
    EXPECT_EQ(tdb.scalar("select jhl2 from spzj"), c.stored ? "4" : "5");
    EXPECT_EQ(still_open, !c.stored);
    EXPECT_EQ(receipt_printed(), c.stored);
    if (c.stored) {
      // A new sale, nothing said: the cashier is never told to retry.
      EXPECT_EQ(window->sale().line_count(), 0);
      EXPECT_NE(window->sale().order_number(), order);
      for (const auto& shown : boxes.shown) EXPECT_NE(shown.title, "错误") << shown.text;
    } else {
      EXPECT_EQ(boxes.last_text(), "本次销售没有保存，请重试：与数据库的连接中断");
      EXPECT_EQ(window->sale().line_count(), 1);
      // The retry goes through once, on the renewed connection.
      pay("3");
      EXPECT_EQ(tdb.scalar("select count(*) from xsdh"), "1");
      EXPECT_EQ(tdb.scalar("select jhl2 from spzj"), "4");
    }
    delete window.data();
  }
}

TEST_F(SaleRecordTest, TillsSellingTheSameGoodsInOppositeOrdersBothGoThrough) {
  const std::string a = goods("A", "可乐", "3", "1000");
  const std::string b = goods("B", "雪碧", "3", "1000");
  std::atomic<int> failed{0};
  std::string first_error;
  std::mutex error_mutex;
  auto till = [&](std::vector<CartLine> lines) {
    DbHandle db = tdb.connect_store();
    for (int i = 0; i < 40; ++i) {
      SaleOutcome outcome =
          record_sale(db, header(lines[0].name + std::to_string(i)), lines);
      if (!outcome.ok) {
        ++failed;
        std::lock_guard lock(error_mutex);
        if (first_error.empty()) first_error = outcome.error;
      }
    }
  };
  std::thread one(till, std::vector<CartLine>{line_of(a, "可乐", "1"), line_of(b, "雪碧", "1")});
  std::thread two(till, std::vector<CartLine>{line_of(b, "雪碧", "1"), line_of(a, "可乐", "1")});
  one.join();
  two.join();
  EXPECT_EQ(failed, 0) << first_error;
  EXPECT_EQ(tdb.scalar("select group_concat(jhl2 order by spzjid2) from spzj"), "920,920");
  EXPECT_EQ(count("xsdh"), "160");
}

TEST_F(SaleRecordTest, ConflictsAreTriedAgainAndOtherFailuresAreToldApart) {
  const std::string a = goods("A", "可乐", "3", "50");
  const std::string member_id = add_member("10");
  // The next `n` inserts into xsdh fail with `error`; every forced failure
  // is logged outside the transaction.
  tdb.exec("create table forced (n int, error int) engine=MyISAM");
  tdb.exec("create table forced_log (at int) engine=MyISAM");
  tdb.exec("insert into forced values (0, 0)");
  tdb.exec("create trigger force_error before insert on xsdh for each row begin "
           "declare e int default (select error from forced); "
           "if (select n from forced) > 0 then "
           "update forced set n = n - 1; insert into forced_log values (1); "
           "signal sqlstate '40001' set mysql_errno = e, message_text = 'forced'; "
           "end if; end");
  struct Case {
    const char* what;
    int forced;
    int error;
    std::function<void()> before;
    bool stored;
    const char* message;  // the start of the error for the cashier
    const char* tries;    // forced failures that happened; nullptr: more than ten
  };
  // A short time, short pauses: the conflicts that do not end end the test soon.
  store_db.get()->set_retry_policy({std::chrono::milliseconds(400), std::chrono::milliseconds(1),
                                    std::chrono::milliseconds(10)});
  const Case kCases[] = {
      {"deadlock twice", 2, 1213, {}, true, "", "2"},
      {"lock wait time-out", 3, 1205, {}, true, "", "3"},
      {"interrupted by a conflicting node", 1, 1317, {}, true, "", "1"},
      // Tried again for the policy's time, many more times than a fixed few.
      {"conflicts that do not end", 100000, 1213, {}, false,
       "销售记录无法保存：其他收银台正在修改相同的数据，多次重试仍未成功（错误1213）",
       nullptr},
      {"a refused row is not tried again", 100, 1644, {}, false,
       "销售记录无法保存：数据库拒绝了写入（错误1644）", "1"},
      {"goods gone", 0, 0, [&] { tdb.exec("delete from spzj"); }, false, "商品“可乐”已不存在",
       "0"},
      {"member gone", 0, 0, [&] { tdb.exec("delete from xzhy"); }, false, "会员已不存在", "0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    tdb.exec("delete from xsdh");
    tdb.exec("delete from forced_log");
    if (count("spzj") == "0") tdb.exec("insert into spzj set spzjid2=" + a + ", pm2='可乐', jhl2='50'");
    if (count("xzhy") == "0")
      tdb.exec("insert into xzhy set xzhyid6=" + member_id + ", hykh6='M1', ye6='0', jf6='10'");
    tdb.exec("update spzj set jhl2='50'");
    tdb.exec("update xzhy set jf6='10'");
    tdb.exec("update forced set n=" + std::to_string(c.forced) +
             ", error=" + std::to_string(c.error));
    if (c.before) c.before();
    SaleHeader sale = header("1");
    sale.member_id = member_id;
    sale.points_earned = "3";
    const SaleOutcome outcome = record_sale(store_db.get(), sale, {line_of(a, "可乐", "1")});
    EXPECT_EQ(outcome.ok, c.stored) << outcome.error;
    EXPECT_EQ(outcome.error, c.message);
    if (c.tries) {
      EXPECT_EQ(count("forced_log"), c.tries);
    } else {
      EXPECT_GT(std::stoi(count("forced_log")), 10);
    }
    EXPECT_EQ(count("xsdh"), c.stored ? "1" : "0");
    if (count("spzj") != "0") {
      EXPECT_EQ(tdb.scalar("select jhl2 from spzj"), c.stored ? "49" : "50");
    }
    if (count("xzhy") != "0") {
      EXPECT_EQ(tdb.scalar("select jf6 from xzhy"), c.stored ? "13" : "10");
    }
  }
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

TEST_F(SaleRecordTest, ASaleTakesOneTripToTheServerWhateverItsLines) {
  std::vector<std::string> ids;
  for (int i = 0; i < 60; ++i) ids.push_back(goods("G" + std::to_string(i), "货", "3", "100"));
  const std::string member_id = add_member("10");
  DbHandle db = tdb.connect_store();
  struct Case {
    const char* what;
    int lines;
    bool member;
    bool reminder;
    bool card;
  };
  const Case kCases[] = {
      {"one line", 1, false, false, false},
      {"sixty lines", 60, false, false, false},
      {"one line, member, reminder, card", 1, true, true, true},
      // The last sale whose rows go a select each, and the first whose rows
      // go as one table of values.
      {"five lines, member, reminder, card", 5, true, true, true},
      {"six lines, member, reminder, card", 6, true, true, true},
      {"sixty lines, member, reminder, card", 60, true, true, true},
  };
  std::map<std::string, std::uint64_t> sent;
  int order = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    SaleHeader sale = header("S" + std::to_string(order++));
    std::vector<CartLine> lines;
    std::string rows;  // as each row must be stored
    for (int i = 0; i < c.lines; ++i) {
      const std::string quantity = std::to_string(i % 3 + 1);
      lines.push_back(line_of(ids[static_cast<std::size_t>(i)], "货" + std::to_string(i), quantity));
      rows += (i ? "," : "") + ("货" + std::to_string(i)) + "|" + quantity + "|3|3";
    }
    if (c.member) {
      sale.member_id = member_id;
      sale.points_earned = "3";
    }
    if (c.reminder) {
      sale.reminder_start = "2016年8月11日";
      sale.reminder_due = "2016年9月1日";
    }
    const CardCharge charge{"1"};
    const std::uint64_t before = db->statements_sent();
    const SaleOutcome outcome = record_sale(db, sale, lines, c.card ? &charge : nullptr);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    sent[std::string(c.member ? "full" : "bare") + std::to_string(c.lines)] =
        db->statements_sent() - before;
    EXPECT_EQ(tdb.scalar("select group_concat(concat_ws('|',sptm7,sl7,xj7,xiaoji7) order by "
                         "xsdhid7) from xsdh where xsdh7=" + sql_text(sale.order_number)),
              rows);
    EXPECT_EQ(count("xsdh", "xsdh7=" + sql_text(sale.order_number) + " and hykh7='' and "
                            "syyxm7='收银员甲' and fkfs7='现金付款'"),
              std::to_string(c.lines));
    if (c.reminder) {
      EXPECT_EQ(count("tixo", "tixodh=" + sql_text(sale.order_number)), std::to_string(c.lines));
    }
  }
  // The locks, the server's check and the writes, with the commit.
  for (const auto& [what, trips] : sent) EXPECT_EQ(trips, 1u) << what;
  EXPECT_EQ(tdb.scalar("select distinct jhl2 from spzj where tm2='G0'"), "94");
  EXPECT_EQ(tdb.scalar("select concat(ye6,'/',jf6) from xzhy"), "196/22");
}

TEST_F(SaleRecordTest, TheBenchFloorStoresWhatTheSaleStores) {
  // A bench holds the sale against a plain program that stores the same
  // sale in one trip it computes itself: for the floor to be the sale's, it
  // must leave the stock, the points and the sales rows as the sale does.
  const std::string a = goods("A", "可乐", "3", "50");
  const std::string b = goods("B", "雪碧", "3", "50");
  const std::string member_id = add_member("10");
  SaleHeader sale = header("F1");
  sale.amount = sale.points_earned = "9";
  sale.member_id = member_id;
  std::tie(sale.member_name, sale.member_class, sale.member_balance, sale.member_points,
           sale.card_number) = std::tuple("张三", "金卡", "200", "10", "M1");
  sale.write_cost = false;
  const std::vector<CartLine> lines = {{"B", "雪碧", "3", "1", "2", "3", "6", b, "0", "1", "0", ""},
                                       {"A", "可乐", "3", "1", "1", "3", "3", a, "0", "1", "0", ""}};
  ASSERT_TRUE(record_sale(tdb.connect_store(), sale, lines).ok);
  const std::string rows_query =
      "select group_concat(concat_ws('|',xsdh7,sptm7,spmc7,yj7,zk7,sl7,xj7,xiaoji7,ssk7,hyxm7,"
      "hydj7,gsye7,gsjf7,xssj7,syyxm7,hykh7,fkfs7) order by xsdhid7) from xsdh";
  const std::string state = sale_state(), rows = tdb.scalar(rows_query);
  EXPECT_EQ(state, "49,48/200/19/2/0");

  tdb.exec("delete from xsdh");
  tdb.exec("update spzj set jhl2='50'");
  tdb.exec("update xzhy set jf6='10'");
  bench::PlainSale plain{sale.order_number, sale.sold_at, sale.cashier, sale.payment_kind,
                         member_id, sale.member_name, sale.member_class, sale.member_balance,
                         sale.member_points, sale.card_number, 1, {}};
  for (const CartLine& l : lines)
    plain.lines.push_back({l.goods_id, l.barcode, l.name, l.base_price.text(), l.factor.text(),
                           l.quantity.text()});
  DbHandle bare = tdb.connect_store();
  ASSERT_TRUE(bench::allow_one_trip(bare->raw()));
  ASSERT_TRUE(bench::send_one_trip(bare->raw(), bench::plain_sale_trip(plain)));
  EXPECT_EQ(sale_state(), state);
  EXPECT_EQ(tdb.scalar(rows_query), rows);
}

TEST_F(SaleRecordTest, TheOneTripWritesNothingOutsideTheSalesTransaction) {
  // A cluster node has been seen to go on with a trip after the cluster
  // rolled its transaction back, the flag still set: every write of the
  // trip must then write nothing.
  const std::string a = goods("A", "可乐", "3", "50");
  const std::string member_id = add_member("10");
  const SaleHeader sale = member_sale("T1", member_id);
  const CardCharge charge{"5"};
  DbHandle db = tdb.connect_store();
  std::vector<std::string> trips;
  db->set_trip_log(&trips);
  ASSERT_TRUE(record_sale(db, sale, {line_of(a, "可乐", "2")}, &charge).ok);
  db->set_trip_log(nullptr);
  ASSERT_EQ(trips.size(), 1u);
  tdb.exec("delete from xsdh");
  tdb.exec("delete from tixo");
  tdb.exec("update spzj set jhl2='50'");
  tdb.exec("update xzhy set ye6='200',jf6='10'");

  // The trip's statements again, each on its own outside any transaction,
  // the flag set as the trip had set it.
  DbHandle outside = tdb.connect_store();
  ASSERT_TRUE(db_execute(outside, "set @kasvel_sale_ok = 1"));
  std::size_t from = 0;
  int writes = 0;
  for (;;) {
    const std::size_t end = trips[0].find(";\n", from);
    const std::string statement = trips[0].substr(from, end - from);
    if (statement.rfind("update", 0) == 0 || statement.rfind("insert", 0) == 0) {
      ++writes;
      EXPECT_TRUE(db_execute(outside, statement)) << statement;
    }
    if (end == std::string::npos) break;
    from = end + 2;
  }
  EXPECT_EQ(writes, 4);  // stock, member, sales rows, reminder rows
  EXPECT_EQ(sale_state(), "50/200/10/0/0");
}

TEST_F(SaleRecordTest, ASaleThroughAClusterNodeSendsAStatementATripAndIsStoredOnce) {
  const std::string a = goods("A", "可乐", "3", "50");
  const std::string b = goods("B", "雪碧", "3", "50");
  const std::string member_id = add_member("10");
  DbHandle node = tdb.connect_store_as_cluster_node();
  ASSERT_TRUE(node);
  SaleHeader sale = member_sale("N1", member_id);
  const std::vector<CartLine> lines = {line_of(b, "雪碧", "2"), line_of(a, "可乐", "1")};
  const CardCharge charge{"5"};
  const std::uint64_t before = node->statements_sent();
  const SaleOutcome outcome = record_sale(node, sale, lines, &charge);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_FALSE(outcome.already_stored);
  EXPECT_EQ(outcome.points_after, "16");
  EXPECT_EQ(outcome.balance_after, "195");
  // Begin, two locks, the flag, four writes, the proof and COMMIT; and,
  // once on a connection, the session's lock wait set within a sale's
  // trip.
  EXPECT_EQ(node->statements_sent() - before, 11u);
  EXPECT_EQ(sale_state(), "49,48/195/16/2/2");
  // Sent again (its outcome was not known at the till), under the time it
  // was first sent with: stored once.
  const SaleOutcome again = record_sale(node, sale, lines, &charge);
  EXPECT_TRUE(again.ok) << again.error;
  EXPECT_TRUE(again.already_stored);
  EXPECT_EQ(sale_state(), "49,48/195/16/2/2");
}

// Another till holds the goods' row longer than a sale may wait for it: the
// server gives up the wait well within the trip's time, so the sale is told
// that the goods are busy, on the connection it had (no dead link is taken
// for it), and nothing of it is stored, also once the other till lets go.
TEST_F(SaleRecordTest, ASaleBehindAnotherTillsLockIsToldTheGoodsAreBusy) {
  const std::string a = goods("A", "可乐", "3", "50");
  const DbHandle other_till = tdb.connect_store();
  ASSERT_TRUE(db_execute(other_till, "start transaction"));
  ASSERT_TRUE(db_query(other_till, "select * from spzj for update"));
  const DbHandle db = store_db.get();
  const unsigned long link = db->server_id();
  SaleOutcome outcome;
  const long long took =
      milliseconds_of([&] { outcome = record_sale(db, header("busy"), {line_of(a, "可乐", "1")}); });
  EXPECT_FALSE(outcome.ok);
  EXPECT_FALSE(outcome.unknown);
  EXPECT_NE(outcome.error.find("正被其他收银台使用"), std::string::npos) << outcome.error;
  EXPECT_LT(took, 15000);
  EXPECT_EQ(db->server_id(), link);
  ASSERT_TRUE(db_execute(other_till, "rollback"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(count("xsdh"), "0");
  EXPECT_EQ(tdb.scalar("select jhl2 from spzj"), "50");
}

// The keep-alive renews the till's connections while a sale waits on a link
// that died with the sale on the server, behind another till's lock: the
// sale's outcome is unknown, and the changed cart paid again on the new
// connection is stored once. Whatever connection looks for the earlier
// sending first has the server end the link it went on; one that looked
// without it found nothing while that sending was still waiting for its
// lock, and both were stored when the lock was let go.
TEST_F(SaleRecordTest, ARenewalDuringASalesWaitLetsNoSendingBeStoredTwice) {
  const std::string a = goods("A", "可乐", "3", "50");
  const std::string b = goods("B", "雪碧", "3", "50");
  TcpForwarder link(test_db_address(), 3306);
  ASSERT_NE(link.port(), 0u);
  store_db.replace(db_connect(link.host(), "root", "", tdb.store_name(), link.port()));
  ASSERT_TRUE(store_db.get());
  const DbHandle other_till = tdb.connect_store();
  ASSERT_TRUE(db_execute(other_till, "start transaction"));
  ASSERT_TRUE(db_query(other_till, "select * from spzj where spzjid2=" + a + " for update"));

  std::vector<CartLine> lines{line_of(a, "可乐", "1")};
  SaleHeader sale = header("renewed");
  // The sale reaches the server and waits there for the lock; then the link
  // dies, and the renewal comes while the till waits.
  QTimer::singleShot(300, [&] { link.stop_forwarding(); });
  QTimer::singleShot(1000, [&] {
    put_renewed_connections(tsv.databases, {tdb.connect_store(), tdb.connect_store(),
                                            tdb.connect_store(), tdb.connect_shop()});
  });
  const PaidSale first = send_till_sale_waiting(services, {sale, &lines});
  ASSERT_TRUE(first.outcome.unknown) << first.outcome.error;
  ASSERT_TRUE(first.unsettled);
  EXPECT_TRUE(first.unsettled->sent_on.named());

  // The cashier adds a line and pays again; the other till lets go meanwhile.
  lines.push_back(line_of(b, "雪碧", "1"));
  QTimer::singleShot(1500, [&] { db_execute(other_till, "rollback"); });
  SaleToSend again{sale, &lines};
  again.earlier = first.unsettled;
  const PaidSale second = send_till_sale_waiting(services, again);
  EXPECT_TRUE(second.outcome.ok) << second.outcome.error;
  link.resume_forwarding();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(count("xsdh"), "2");
  EXPECT_EQ(count("xsdh", "xsdh7='renewed'"), "2");
  EXPECT_EQ(tdb.scalar("select group_concat(jhl2 order by spzjid2) from spzj"), "49,49");
}

// The same while the renewal's connection is older than the link the sale
// went on: the link died with the sale's writes and COMMIT on their way,
// its goods locked on the server. The changed cart paid again on the
// renewal's connection is stored once: the lost connection is ended before
// the sale is looked for, and what it carried lands nowhere once the
// network is back. Taken for ended at once, it held the new sending until
// its own COMMIT came through, and both were stored.
TEST_F(SaleRecordTest, ASaleSentAgainOnAConnectionOlderThanItsLostLinkIsStoredOnce) {
  const std::string a = goods("A", "可乐", "3", "50");
  const std::string b = goods("B", "雪碧", "3", "50");
  TcpForwarder link(test_db_address(), 3306);
  ASSERT_NE(link.port(), 0u);
  const DbHandle renewal = till_behind_a_renewal(link);
  std::vector<std::string> trips;
  stop_before_next_commit(link, *store_db.get(), trips);
  // A line and a gift of the same goods: sent in two trips, the locks first.
  CartLine gift = line_of(a, "[赠品]可乐", "1");
  gift.factor = gift.price = gift.subtotal = Figure("0");
  std::vector<CartLine> lines{line_of(a, "可乐", "1"), gift};
  const SaleHeader sale = header("older");
  const PaidSale first = send_till_sale(store_db.get(), {sale, &lines});
  ASSERT_TRUE(first.outcome.unknown) << first.outcome.error;
  ASSERT_TRUE(first.unsettled);
  const DbLink lost = first.unsettled->sent_on;

  // The network comes back while the sending again waits for a lock, if it
  // ever does.
  store_db.replace(renewal);
  lines.push_back(line_of(b, "雪碧", "1"));
  SaleToSend again{sale, &lines};
  again.earlier = first.unsettled;
  QTimer back;
  QObject::connect(&back, &QTimer::timeout, [&] {
    if (count("information_schema.innodb_trx", "trx_state='LOCK WAIT' and trx_mysql_thread_id=" +
                                                   std::to_string(renewal->server_id())) != "0")
      link.resume_forwarding();
  });
  back.start(50);
  const PaidSale second = send_till_sale_waiting(services, again);
  back.stop();
  EXPECT_TRUE(second.outcome.ok) << second.outcome.error;
  link.resume_forwarding();
  EXPECT_TRUE(wait_until_not_listed(renewal, lost.id));
  EXPECT_EQ(tdb.scalar("select count(distinct xsdh7) from xsdh"), "1");
  EXPECT_EQ(count("xsdh"), "3");
  EXPECT_EQ(tdb.scalar("select group_concat(jhl2 order by spzjid2) from spzj"), "48,49");
}

TEST_F(SaleRecordTest, TheServerWritesStockPointsAndBalanceAsTheProgramAddsThem) {
  // A sale computes its new stock, points and balance on the server when it
  // goes in one trip: the texts stored must be the program's own sums, and
  // what the server cannot add the program's way goes the other way, with
  // the same result.
  struct Case {
    const char* stock;
    const char* quantity;
    const char* points;
    const char* earned;
    const char* balance;
    const char* charge;
  };
  const Case kCases[] = {
      {"100", "1", "10", "3", "200", "5"},
      {"10.5", "0.25", "0.5", "0.5", "200.75", "0.75"},
      {"0", "1", "0", "1", "5.5", "5.5"},
      {"1", "1", "-2", "2", "100.000", "0.01"},
      {"-0.5", "0.5", "", "3", "1234567890123", "1"},
      {"0.3", "0.1", "abc", "1", "7", "6.999"},
      {"1234567890123", "1", "1e3", "1", "0.1", "0.1"},
      {"abc", "1", " 12", "1", "50", "2"},
      {"100.000", "3", "7", "0", "9", "1"},
      {"5", "2.5", "4", "1.5", "3", "3"},
  };
  const std::string member_id = add_member("0");
  DbHandle db = tdb.connect_store();
  int order = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.stock) + " - " + c.quantity + ", points " + c.points + " + " +
                 c.earned + ", balance " + c.balance + " - " + c.charge);
    tdb.exec("delete from spzj");
    const std::string id = goods("G", "货", "3", c.stock);
    tdb.exec("update xzhy set jf6=" + sql_text(c.points) + ",ye6=" + sql_text(c.balance));
    SaleHeader sale = header("N" + std::to_string(order++));
    sale.member_id = member_id;
    sale.points_earned = c.earned;
    const CardCharge charge{c.charge};
    const SaleOutcome outcome = record_sale(db, sale, {line_of(id, "货", c.quantity)}, &charge);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(tdb.scalar("select jhl2 from spzj"),
              *exact_sum_text(c.stock, -text_to_number(c.quantity)));
    const std::string points = *exact_sum_text(c.points, text_to_number(c.earned));
    const std::string balance = *exact_sum_text(c.balance, -text_to_number(c.charge));
    EXPECT_EQ(tdb.scalar("select concat(jf6,'/',ye6) from xzhy"), points + "/" + balance);
    EXPECT_EQ(outcome.points_after, points);
    EXPECT_EQ(outcome.balance_after, balance);
  }
  // Refused the same way as ever: more digits than a stored number keeps,
  // and a charge above the balance.
  tdb.exec("update spzj set jhl2='9999999999999.5'");
  SaleHeader sale = header("R1");
  const std::string id = tdb.scalar("select spzjid2 from spzj");
  SaleOutcome outcome = record_sale(db, sale, {line_of(id, "货", "1")});
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "商品“货”的库存超出可准确保存的位数（最多13位有效数字）");
  tdb.exec("update spzj set jhl2='10'");
  tdb.exec("update xzhy set ye6='1'");
  sale = header("R2");
  sale.member_id = member_id;
  const CardCharge too_much{"5"};
  outcome = record_sale(db, sale, {line_of(id, "货", "1")}, &too_much);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(tdb.scalar("select concat((select jhl2 from spzj),'/',(select ye6 from xzhy),'/',"
                       "(select count(*) from xsdh where xsdh7='R2'))"),
            "10/1/0");
}

TEST_F(SaleRecordTest, ASaleSentAgainIsStoredOnce) {
  const std::string a = goods("A", "可乐", "3", "50");
  const std::string member_id = add_member("10");
  struct Case {
    const char* what;
    const char* path;          // "sale", "card", "no code"
    DbCommitFault first_send;  // what happened to the first send's commit
  };
  const Case kCases[] = {
      {"sale sent twice", "sale", DbCommitFault::None},
      {"sale sent again after its commit answer was lost", "sale", DbCommitFault::LoseCommitAnswer},
      {"card payment sent twice", "card", DbCommitFault::None},
      {"no-code sale sent twice", "no code", DbCommitFault::None},
  };
  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    tdb.exec("update spzj set jhl2='50'");
    tdb.exec("update xzhy set ye6='200', jf6='10'");
    SaleHeader sale = header("again" + std::to_string(++n));
    sale.member_id = member_id;
    sale.points_earned = "6";
    const std::string path = c.path;
    const CardCharge charge{"6"};
    // Each send on a connection of its own, as after a till was restarted;
    // the second one later, under the time the sale was first sent with.
    auto send = [&](DbCommitFault fault) {
      const DbHandle db = tdb.connect_store();
      db->set_next_commit_fault(fault);
      if (path == "no code") {
        sale.amount = "9";
        return record_no_code_sale(db, sale, "散装");
      }
      return record_sale(db, sale, {line_of(a, "可乐", "2")}, path == "card" ? &charge : nullptr);
    };
    const SaleOutcome first = send(c.first_send);
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_FALSE(first.already_stored);
    const SaleOutcome again = send(DbCommitFault::None);
    EXPECT_TRUE(again.ok) << again.error;
    EXPECT_TRUE(again.already_stored);
    EXPECT_EQ(count("xsdh", "xsdh7=" + sql_text(sale.order_number)), "1");
    if (path != "no code") {
      EXPECT_EQ(tdb.scalar("select jhl2 from spzj"), "48");
      EXPECT_EQ(tdb.scalar("select jf6 from xzhy"), "16");
      EXPECT_EQ(tdb.scalar("select ye6 from xzhy"), path == "card" ? "194" : "200");
      EXPECT_EQ(again.points_after, "16");
    }
  }
  // The next sale, under a number of its own, is stored.
  EXPECT_TRUE(record_sale(store_db.get(), header("next"), {line_of(a, "可乐", "1")}).ok);
  EXPECT_EQ(tdb.scalar("select jhl2 from spzj"), "49");
}

// Two sales of one cashier can draw one order number (two in one second,
// or two at times that print alike, with the same random digits). Only the
// same sale counts as stored already; the other is stored under the number
// drawn again, and a resend of it finds it there.
TEST_F(SaleRecordTest, AnotherSaleUnderAStoredNumberIsStoredUnderANumberOfItsOwn) {
  const std::string a = goods("A", "可乐", "3", "50");
  const std::string b = goods("B", "雪碧", "4", "50");
  const std::string member_id = add_member("10");
  struct Case {
    const char* what;
    const char* path;             // "sale", "card", "no code"
    const char* sold_at;          // the second sale's time
    DbCommitFault second_send;    // what happens to the second sale's commit
  };
  const Case kCases[] = {
      {"sale in the same second", "sale", "2016-08-11 06:20:30", DbCommitFault::None},
      {"sale at a time that prints alike", "sale", "2016-08-01 16:20:30", DbCommitFault::None},
      {"sale whose commit answer is lost", "sale", "2016-08-11 06:20:30",
       DbCommitFault::LoseCommitAnswer},
      {"card payment", "card", "2016-08-11 06:20:30", DbCommitFault::None},
      {"no-code sale", "no code", "2016-08-11 06:20:30", DbCommitFault::None},
      {"no-code sale whose commit answer is lost", "no code", "2016-08-11 06:20:30",
       DbCommitFault::LoseCommitAnswer},
  };
  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    start_over();
    const std::string number = "2016811620" + std::to_string(++n) + "48213";
    SaleHeader first = header(number);
    ASSERT_TRUE(record_sale(store_db.get(), first, {line_of(a, "可乐", "2")}).ok);

    const std::string path = c.path;
    SaleHeader second = header(number);
    second.sold_at = c.sold_at;
    second.member_id = member_id;
    second.points_earned = "6";
    const CardCharge charge{"4"};
    const auto send = [&](const SaleHeader& sale, DbCommitFault fault) {
      const DbHandle db = tdb.connect_store();
      db->set_next_commit_fault(fault);
      if (path == "no code") {
        SaleHeader no_code = sale;
        no_code.amount = "9";
        return record_no_code_sale(db, no_code, "散装");
      }
      return record_sale(db, sale, {line_of(b, "雪碧", "1")}, path == "card" ? &charge : nullptr);
    };
    SaleOutcome stored = send(second, c.second_send);
    if (!stored.ok && c.second_send != DbCommitFault::None) {
      // The answer lost was that of the trip the number's rows refused: it
      // is looked for, not found, and said to be not stored; sent again, it
      // goes under a number of its own.
      EXPECT_FALSE(stored.unknown);
      EXPECT_EQ(stored.error, "与数据库的连接中断");
      EXPECT_EQ(count("xsdh"), "1");
      stored = send(second, DbCommitFault::None);
    }
    ASSERT_TRUE(stored.ok) << stored.error;
    EXPECT_FALSE(stored.already_stored);
    // The same time and form, five other random digits.
    ASSERT_NE(stored.order_number, number);
    EXPECT_EQ(stored.order_number.size(), number.size());
    EXPECT_EQ(stored.order_number.substr(0, number.size() - 5), number.substr(0, number.size() - 5));
    EXPECT_EQ(tdb.scalar("select group_concat(sptm7) from xsdh where xsdh7=" + sql_text(number)),
              "可乐");
    EXPECT_EQ(tdb.scalar("select group_concat(sptm7) from xsdh where xsdh7=" +
                         sql_text(stored.order_number)),
              path == "no code" ? "未获取条码" : "雪碧");
    EXPECT_EQ(column("select jhl2 from spzj order by spzjid2"),
              (std::vector<std::string>{"48", path == "no code" ? "50" : "49"}));

    // Sent again under the number it went by, it is there once.
    SaleHeader again = second;
    again.order_number = stored.order_number;
    const SaleOutcome resent = send(again, DbCommitFault::None);
    EXPECT_TRUE(resent.ok) << resent.error;
    EXPECT_TRUE(resent.already_stored);
    EXPECT_EQ(resent.order_number, stored.order_number);
    EXPECT_EQ(count("xsdh", "xsdh7=" + sql_text(stored.order_number)), "1");
    // And the first sale, sent again, is there once too.
    const SaleOutcome first_again = record_sale(store_db.get(), first, {line_of(a, "可乐", "2")});
    EXPECT_TRUE(first_again.already_stored);
    EXPECT_EQ(first_again.order_number, number);
    EXPECT_EQ(count("xsdh", "xsdh7=" + sql_text(number)), "1");
  }
}

// Only the same sending counts as stored: the rows of the number, cashier
// and time it was first sent with are its lines exactly. Lines that are a
// part of another sale's, or the same lines at another time, or more lines
// than another sale's, are a sale of their own under a number drawn again;
// nothing is taken for stored that was not.
TEST_F(SaleRecordTest, OnlyTheSameSendingIsTakenForStored) {
  const std::string a = goods("A", "可乐", "3", "50");
  const std::string b = goods("B", "雪碧", "4", "50");
  const std::string member_id = add_member("10");
  struct Case {
    const char* what;
    const char* first;    // the first sale's goods, each one of a line
    const char* second;   // the second sale's, under the first's number
    const char* second_at;
    bool by_card;
  };
  const Case kCases[] = {
      {"a part of the first sale's lines", "AB", "A", "2016-08-11 06:20:30", false},
      {"a part of them, paid by card", "AB", "B", "2016-08-11 06:20:30", true},
      {"the same lines at another time", "A", "A", "2016-08-01 16:20:30", false},
      {"the first sale's lines and more", "A", "AB", "2016-08-11 06:20:30", false},
  };
  const auto lines_of = [&](std::string_view goods) {
    std::vector<CartLine> lines;
    for (const char g : goods)
      lines.push_back(g == 'A' ? line_of(a, "可乐", "2") : line_of(b, "雪碧", "1"));
    return lines;
  };
  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    start_over();
    const std::string number = "2016811620" + std::to_string(++n) + "77777";
    const SaleHeader first = header(number);
    ASSERT_TRUE(record_sale(store_db.get(), first, lines_of(c.first)).ok);
    const std::vector<std::string> stock_after_first = column("select jhl2 from spzj order by spzjid2");

    SaleHeader second = header(number);
    second.sold_at = c.second_at;
    second.member_id = member_id;
    const CardCharge charge{"4"};
    const SaleOutcome stored =
        record_sale(store_db.get(), second, lines_of(c.second), c.by_card ? &charge : nullptr);
    ASSERT_TRUE(stored.ok) << stored.error;
    EXPECT_FALSE(stored.already_stored);
    ASSERT_NE(stored.order_number, number);
    EXPECT_EQ(count("xsdh", "xsdh7=" + sql_text(number)), std::to_string(std::strlen(c.first)));
    EXPECT_EQ(count("xsdh", "xsdh7=" + sql_text(stored.order_number)),
              std::to_string(std::strlen(c.second)));
    // Its stock moved, and its charge was taken.
    std::vector<std::string> stock = stock_after_first;
    for (const char g : std::string_view(c.second)) {
      std::string& s = stock[g == 'A' ? 0 : 1];
      s = *exact_sum_text(s, g == 'A' ? -2 : -1);
    }
    EXPECT_EQ(column("select jhl2 from spzj order by spzjid2"), stock);
    EXPECT_EQ(tdb.scalar("select ye6 from xzhy"), c.by_card ? "196" : "200");

    // Each sent again as it was first sent is there once, and moves nothing.
    second.order_number = stored.order_number;
    const SaleOutcome second_again =
        record_sale(store_db.get(), second, lines_of(c.second), c.by_card ? &charge : nullptr);
    EXPECT_TRUE(second_again.already_stored) << second_again.error;
    const SaleOutcome first_again = record_sale(store_db.get(), first, lines_of(c.first));
    EXPECT_TRUE(first_again.already_stored) << first_again.error;
    EXPECT_EQ(count("xsdh"), std::to_string(std::strlen(c.first) + std::strlen(c.second)));
    EXPECT_EQ(column("select jhl2 from spzj order by spzjid2"), stock);
    EXPECT_EQ(tdb.scalar("select ye6 from xzhy"), c.by_card ? "196" : "200");
  }
}

// A shop's sales table may come from an earlier program, without the
// indexes of today's schema or with them under other names: no statement
// depends on one.
TEST_F(SaleRecordTest, SalesAreStoredAndFoundWithoutTheSchemasIndexes) {
  const std::string a = goods("A", "可乐", "3", "50");
  const std::string member_id = add_member("10");
  tdb.exec("alter table xsdh drop index idx_xsdh_xsdh7, drop index idx_xsdh_xssj7");
  tdb.exec("alter table spzj drop index idx_spzj_tm2");
  const SaleHeader plain = member_sale("plain", member_id);
  EXPECT_TRUE(record_sale(store_db.get(), plain, {line_of(a, "可乐", "2")}).ok);
  // The proof after a lost answer, and a sale sent again.
  const SaleHeader lost = member_sale("lost", member_id);
  DbHandle db = tdb.connect_store();
  db->set_next_commit_fault(DbCommitFault::LoseCommitAnswer);
  const SaleOutcome found = record_sale(db, lost, {line_of(a, "可乐", "1")});
  EXPECT_TRUE(found.ok) << found.error;
  EXPECT_FALSE(found.unknown);
  const SaleOutcome again = record_sale(store_db.get(), lost, {line_of(a, "可乐", "1")});
  EXPECT_TRUE(again.already_stored) << again.error;
  // The two-trip path (two lines of one goods), sent twice.
  const SaleHeader two_trips = member_sale("two trips", member_id);
  const std::vector<CartLine> twice = {line_of(a, "可乐", "1"), line_of(a, "可乐", "1")};
  const SaleOutcome stored = record_sale(store_db.get(), two_trips, twice);
  EXPECT_TRUE(stored.ok) << stored.error;
  EXPECT_TRUE(record_sale(store_db.get(), two_trips, twice).already_stored);
  EXPECT_EQ(sale_state(), "45/200/28/4/4");
}

// A sale of nothing has no rows to show that it was stored.
TEST_F(SaleRecordTest, ASaleOfNoLinesIsRefused) {
  const std::uint64_t sent = store_db.get()->statements_sent();
  const SaleOutcome outcome = record_sale(store_db.get(), header("empty"), {});
  EXPECT_FALSE(outcome.ok);
  EXPECT_FALSE(outcome.unknown);
  EXPECT_EQ(outcome.error, "本次销售没有商品");
  EXPECT_EQ(store_db.get()->statements_sent(), sent);
}

TEST_F(SaleRecordTest, QuantitiesAndChargesTheStoredTextCannotHoldChangeNothing) {
  const std::string a = goods("A", "可乐", "3", "50");
  const std::string big = goods("B", "散装米", "3", "1000000000000");
  const std::string member_id = add_member("10");
  struct Case {
    const char* what;
    std::string goods;
    const char* quantity;
    const char* charge;  // nullptr: no card payment
    const char* error;
  };
  const Case kCases[] = {
      {"a quantity of twenty digits", a, "99999999999999999999", nullptr,
       "商品“可乐”的数量超出可准确保存的位数（最多13位有效数字）"},
      {"a stock too large for the quantity", big, "0.001", nullptr,
       "商品“可乐”的库存超出可准确保存的位数（最多13位有效数字）"},
      {"a card charge of twenty digits", a, "1", "99999999999999999999",
       "扣款金额超出可准确保存的位数（最多13位有效数字）"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    SaleHeader sale = header("inexact");
    sale.member_id = member_id;
    sale.points_earned = "1";
    const CardCharge charge{c.charge ? c.charge : ""};
    const SaleOutcome outcome = record_sale(store_db.get(), sale, {line_of(c.goods, "可乐", c.quantity)},
                                            c.charge ? &charge : nullptr);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(count("xsdh"), "0");
    EXPECT_EQ(tdb.scalar("select group_concat(jhl2 order by spzjid2) from spzj"), "50,1000000000000");
    EXPECT_EQ(tdb.scalar("select concat(ye6,'/',jf6) from xzhy"), "200/10");
  }
}

// A shop's small goods table, with its statistics: the server would rather
// scan the whole index for a sale of most of its goods.
class SmallShopTest : public SaleRecordTest {
 protected:
  void SetUp() override {
    SaleRecordTest::SetUp();
    for (int i = 0; i < 8; ++i) ids.push_back(goods("G" + std::to_string(i), "货", "3", "100000"));
    tdb.exec("analyze table spzj");
  }
  std::vector<std::string> ids;
};

TEST_F(SmallShopTest, ASaleLocksOnlyItsOwnGoods) {
  // Another till's open sale holds the last goods.
  DbHandle other_till = tdb.connect_store();
  DbTransaction other_sale(other_till);
  ASSERT_TRUE(db_query(other_till, "select jhl2 from spzj where spzjid2=" + ids[7] + " for update"));
  // This till sells the first five without waiting for it; a wait would end
  // in a lock wait time-out after a second, and be tried again until refused.
  DbHandle db = tdb.connect_store();
  ASSERT_TRUE(db_execute(db, "set innodb_lock_wait_timeout=1"));
  db->set_retry_policy({std::chrono::milliseconds(1500), std::chrono::milliseconds(1),
                        std::chrono::milliseconds(10)});
  std::vector<CartLine> lines;
  for (int i = 4; i >= 0; --i) lines.push_back(line_of(ids[static_cast<std::size_t>(i)], "货", "1"));
  const SaleOutcome outcome = record_sale(db, header("S1"), lines);
  EXPECT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(tdb.scalar("select group_concat(jhl2 order by spzjid2) from spzj"),
            "99999,99999,99999,99999,99999,100000,100000,100000");
}

TEST_F(SmallShopTest, TillsSellingTheSameFewGoodsAreNeverRefused) {
  constexpr int kTills = 4;
  constexpr int kSales = 30;
  std::atomic<int> refused{0};
  std::string first_error;
  std::mutex error_mutex;
  auto till = [&](int number) {
    DbHandle db = tdb.connect_store();
    std::minstd_rand random(static_cast<unsigned>(number + 1));
    for (int s = 0; s < kSales; ++s) {
      // Five or more of the eight goods, in an order of the till's own.
      std::vector<std::string> picked = ids;
      std::shuffle(picked.begin(), picked.end(), random);
      picked.resize(5 + random() % 4);
      std::vector<CartLine> lines;
      for (const std::string& id : picked) lines.push_back(line_of(id, "货", "1"));
      const SaleOutcome outcome =
          record_sale(db, header("T" + std::to_string(number) + "-" + std::to_string(s)), lines);
      if (!outcome.ok) {
        ++refused;
        std::lock_guard lock(error_mutex);
        if (first_error.empty()) first_error = outcome.error;
      }
    }
  };
  std::vector<std::thread> tills;
  for (int t = 0; t < kTills; ++t) tills.emplace_back(till, t);
  for (std::thread& t : tills) t.join();
  EXPECT_EQ(refused, 0) << first_error;
  // Every line sold counts once: the stock lost is the number of lines stored.
  EXPECT_EQ(tdb.scalar("select sum(100000 - jhl2) from spzj"), count("xsdh"));
  EXPECT_EQ(count("xsdh", "xsdh7 like 'T%'") , count("xsdh"));
  EXPECT_EQ(tdb.scalar("select count(distinct xsdh7) from xsdh"), std::to_string(kTills * kSales));
}

// The till learns the number its sale was stored under before the receipt
// is printed, and a new sale takes a number of its own.
TEST_F(SaleCommitTest, ASaleWhoseNumberAnotherSaleHeldIsPrintedUnderItsOwn) {
  goods("A", "可乐", "3", "5");
  goods("B", "雪碧", "4", "5");
  open();
  const std::string number = window->sale().order_number();
  SaleHeader other;
  other.order_number = number;
  other.sold_at = "2026-12-15 10:00:00";
  other.cashier = services.session.cashier;
  other.payment_kind = "现金付款";
  const std::string b = tdb.scalar("select spzjid2 from spzj where tm2='B'");
  ASSERT_TRUE(record_sale(store_db.get(), other,
                          {{"B", "雪碧", "4", "1", "1", "4", "4", b, "0", "1", "0", "饮料"}})
                  .ok);
  scan("A");
  pay("3");
  EXPECT_FALSE(still_open);
  const std::string stored = tdb.scalar("select xsdh7 from xsdh where sptm7='A'");
  EXPECT_NE(stored, number);
  EXPECT_EQ(tdb.scalar("select count(*) from xsdh where xsdh7=" + sql_text(number)), "1");
  bool printed = false;
  for (auto& job : printer.jobs)
    for (auto& t : job.texts()) printed = printed || t == "单据号：" + stored;
  EXPECT_TRUE(printed);
  EXPECT_NE(window->sale().order_number(), stored);
}

TEST_F(SaleCommitTest, ASaleWhoseOutcomeIsUnknownIsStoredOnceWhenPaidAgain) {
  goods("A", "可乐", "3", "5");
  connect_till_whose_account_goes();
  open();
  scan("A");
  const std::string order = window->sale().order_number();
  store_db.get()->set_next_commit_fault(DbCommitFault::LoseCommitAnswer);
  pay("3");
  EXPECT_TRUE(still_open);
  // The cashier is told what to do now: pay again once the link is back,
  // which the till then finds out first.
  EXPECT_NE(boxes.last_text().find("请不要重新收款：连接恢复后再按一次收款"), std::string::npos)
      << boxes.last_text();
  EXPECT_EQ(tdb.scalar("select count(*) from xsdh"), "1");  // stored after all
  EXPECT_FALSE(receipt_printed());
  // Paid again once the connection is back: the sale is there, and the
  // till goes on as after a stored sale, without storing it twice.
  store_db.replace(tdb.connect_store());
  pay("3");
  EXPECT_FALSE(still_open);
  EXPECT_EQ(tdb.scalar("select count(*) from xsdh"), "1");
  EXPECT_EQ(tdb.scalar("select jhl2 from spzj"), "4");
  EXPECT_TRUE(receipt_printed());
  EXPECT_NE(window->sale().order_number(), order);
}

// A sale whose outcome is unknown is held only once that outcome is found
// out: until then the hold is refused and the cart kept; stored, the
// cashier is told and nothing is held; not stored, it is held as a new sale,
// and taken back and paid it is stored once.
TEST_F(SaleCommitTest, ASaleWhoseOutcomeIsUnknownIsHeldOnlyOnceItIsFoundOut) {
  goods("A", "可乐", "3", "5");
  struct Case {
    const char* what;
    DbCommitFault fault;
    bool stored;
  };
  const Case cases[] = {
      {"stored after all", DbCommitFault::LoseCommitAnswer, true},
      {"not stored", DbCommitFault::BreakBeforeCommit, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tdb.exec("delete from xsdh");
    tdb.exec("delete from guadan");
    tdb.exec("update spzj set jhl2='5'");
    connect_till_whose_account_goes();
    open();
    scan("A");
    const std::string order = window->sale().order_number();
    store_db.get()->set_next_commit_fault(c.fault);
    pay("3");
    ASSERT_TRUE(still_open);
    ASSERT_TRUE(window->sale().unsettled_sending());

    boxes.shown.clear();
    TillProbe::hold_cart(*window);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.last_text().find("暂不能挂单"), std::string::npos) << boxes.last_text();
    EXPECT_EQ(window->sale().line_count(), 1);
    EXPECT_EQ(tdb.scalar("select count(*) from guadan"), "0");

    tdb.bring_back_the_account_that_went();
    boxes.shown.clear();
    TillProbe::hold_cart(*window);
    EXPECT_EQ(window->sale().line_count(), 0);
    EXPECT_NE(window->sale().order_number(), order);
    EXPECT_FALSE(window->sale().unsettled_sending());
    if (c.stored) {
      ASSERT_EQ(boxes.shown.size(), 1u);
      EXPECT_NE(boxes.last_text().find("单据号" + order + "的销售已经保存"), std::string::npos)
          << boxes.last_text();
      EXPECT_EQ(tdb.scalar("select count(*) from guadan"), "0");
    } else {
      EXPECT_TRUE(boxes.shown.empty()) << boxes.last_text();
      EXPECT_EQ(tdb.scalar("select count(*) from guadan"), "1");
      // Taken back and paid: stored once, under its own number.
      find<QPushButton>("图形按钮9")->click();
      auto* held = find<QTreeWidget>("超级列表框2");
      ASSERT_EQ(held->topLevelItemCount(), 1);
      held->setCurrentItem(held->topLevelItem(0));
      emit held->itemDoubleClicked(held->topLevelItem(0), 0);
      ASSERT_EQ(window->sale().order_number(), order);
      pay("3");
      EXPECT_FALSE(still_open) << boxes.last_text();
    }
    EXPECT_EQ(tdb.scalar("select count(*) from xsdh"), "1");
    EXPECT_EQ(tdb.scalar("select count(distinct xsdh7) from xsdh"), "1");
    EXPECT_EQ(tdb.scalar("select jhl2 from spzj"), "4");
    delete window.data();
  }
}

// The keep-alive's renewal, older than the link a sale went on, takes the
// till's place while that sale's outcome is unknown, its trip held in the
// network on the way: the sale is held only once that trip can no longer
// land, so it is never both stored and held. Taken for ended at once, it
// was found not stored and held, and the trip stored it once the network
// was back.
TEST_F(SaleCommitTest, ASaleHeldAfterAnUnknownSendingOnAnOlderConnectionIsNeverAlsoStored) {
  goods("A", "可乐", "3", "5");
  TcpForwarder link(test_db_address(), 3306);
  ASSERT_NE(link.port(), 0u);
  const DbHandle renewal = till_behind_a_renewal(link);
  open();
  // A sale first, as a till that has sold before.
  scan("A");
  pay("3");
  ASSERT_FALSE(still_open) << boxes.last_text();
  scan("A");
  const std::string order = window->sale().order_number();
  const DbLink lost = store_db.get()->link();
  link.stop_forwarding();
  pay("3");
  ASSERT_TRUE(still_open);
  ASSERT_TRUE(window->sale().unsettled_sending()) << boxes.last_text();

  store_db.replace(renewal);
  TillProbe::hold_cart(*window);
  link.resume_forwarding();
  EXPECT_TRUE(wait_until_not_listed(renewal, lost.id));
  const int stored =
      std::stoi(tdb.scalar("select count(*) from xsdh where xsdh7=" + sql_text(order)));
  const int held =
      std::stoi(tdb.scalar("select count(*) from guadan where danhao11=" + sql_text(order)));
  EXPECT_EQ(stored + held, 1) << stored << " stored, " << held << " held";
  EXPECT_EQ(tdb.scalar("select jhl2 from spzj"), stored ? "3" : "4");
}

}  // namespace
}  // namespace kasvel
