// The cross-border order window on the test shop and store databases: the
// order stored whole or not at all, the buyer's data loaded afresh, the five
// ways of paying recorded with their rows, receipt and windows, a payment
// recorded once, and the shop's own QR pictures.

#include "crossborder_order_window.h"
#include "crossborder_panel.h"
#include "first_read.h"
#include "offline_qr_pay_window.h"
#include "online_windows.h"
#include "payment_browser.h"
#include "shop_settings.h"
#include "sql_quote.h"
#include "tcp_forwarder.h"
#include "test_database.h"
#include "test_services.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace kasvel::test {
namespace {

using namespace std::chrono_literals;

// What each buyer row shows when no address was loaded for the buyer.
constexpr const char* kMissing = "未获取到数据，请登录！";

// A payment page as the page windows behave towards the order: its closing
// ends the cross-border sale.
class StandInPage : public QDialog {
 public:
  explicit StandInPage(CrossBorderPaymentHost& host) : m_host(host) {}
  // QDialog::done hides the dialog before the sale is ended. closings lets a test check that the
  // page was closed exactly once.
  void done(int r) override {
    QDialog::done(r);
    ++closings;
    m_host.end_crossborder_sale();
  }
  int closings = 0;

 private:
  CrossBorderPaymentHost& m_host;
};

class CrossBorderOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_online_windows(tsv.windows, tsv.services);
    host.resize(1200, 800);
    panel = new CrossBorderPanel(tsv.services, host);
    const std::string shop = tdb.shop_name() + ".";
    // Buyer 7 has two addresses, of which the one stored last is the one expected in the window;
    // buyer 8 has none.
    tdb.exec("insert into " + shop + "ecs_users (user_id,user_name,email,user_card) values "
             "(7,'买家甲','a@example.cn','C0007'),(8,'买家乙','b@example.cn','C0008')");
    tdb.exec("insert into " + shop + "ecs_user_address (user_id,consignee,email,country,province,"
             "city,district,address,tel,shenfen) values "
             "('7','旧收货人','old@example.cn','1','5','50','500','旧地址','13000000000','110101199001010000'),"
             "('7','张三','a@example.cn','1','6','60','600','北京路1号','13912345678','110101199003071234')");
    // Pay id 4 is disabled, so four kinds are offered.
    tdb.exec("insert into " + shop + "ecs_payment (pay_id,pay_name,enabled) values "
             "(1,'支付宝','1'),(2,'新版本微信支付电脑版','1'),(3,'本地刷卡支付','1'),(4,'停用','0'),(5,'货到付款','1')");
    // These ids are what the order stores as pay_id (11 and 13 in the checks), not the ids of the
    // other payment table.
    tdb.exec("insert into " + shop + "ecs_touch_payment (pay_id,pay_name) values "
             "(11,'支付宝'),(12,'新版本微信支付电脑版'),(13,'本地刷卡支付')");
    // Turns receipt printing on, so the payment tests can count print jobs.
    settings().set_ticket_printing("真");
    fill_cart();
  }

  ShopSettings settings() const { return ShopSettings(tdb.run_dir()); }

  // Two lines: 2 × 39.5 and 1 × 49.5, 128.5 元 in all, under an order
  // number of its own (20168116203012345 for the first).
  void fill_cart() {
    CrossBorderCart& cart = panel->cart();
    // Each call takes the next number, so every order in a test has its own number even though the
    // clock never moves.
    cart.start_order("201681162030" + std::to_string(12344 + ++m_orders));
    cart.add_line({"21", "澳洲奶粉", "1", "39.5", "", "SKU21"});
    // The same goods twice become one line of quantity 2.
    cart.add_line({"21", "澳洲奶粉", "1", "39.5", "", "SKU21"});
    cart.add_line({"22", "日本面膜", "1", "49.5", "", "SKU22"});
  }

  std::unique_ptr<CrossBorderOrderWindow> open_order() {
    auto window = std::make_unique<CrossBorderOrderWindow>(tsv.services, *panel);
    window->show();
    run_first_reads(*window);
    return window;
  }
  // The buyer 买家甲 logged in and loaded, the payment kind chosen.
  std::unique_ptr<CrossBorderOrderWindow> order_for_buyer(const char* kind) {
    auto window = open_order();
    // Loading reads the buyer's address and the payment kinds, so a kind can only be chosen after
    // it.
    window->set_web_user("C0007", "买家甲");
    window->load_web_user_for_order();
    auto* kinds = window->findChild<QComboBox*>("组合框1");
    kinds->setCurrentText(QString::fromUtf8(kind));
    return window;
  }
  void submit(CrossBorderOrderWindow& window) {
    // The button named 注册1 submits the order.
    window.findChild<QPushButton*>("注册1")->click();
  }
  std::string label(const QWidget& window, const char* name) const {
    return window.findChild<QLabel*>(QString::fromUtf8(name))->text().toStdString();
  }
  std::string shop_value(const std::string& sql) const { return tdb.scalar(sql); }
  std::string order_count() const {
    return tdb.scalar("select count(*) from " + tdb.shop_name() + ".ecs_order_info");
  }
  std::string sales_count() const {
    return tdb.scalar("select count(*) from " + tdb.store_name() + ".xsdh");
  }
  std::vector<std::string> printed_texts() const {
    std::vector<std::string> all;
    for (const auto& job : tsv.printer.jobs)
      for (const std::string& t : job.texts()) all.push_back(t);
    return all;
  }

  // Declared before tsv, whose initializer uses it, so members built in declaration order find it
  // ready.
  TestDatabase tdb;
  TestServices tsv{tdb};
  QWidget host;
  CrossBorderPanel* panel = nullptr;
  int m_orders = 0;
};

TEST_F(CrossBorderOrderTest, SubmittingStoresTheOrderRowAndAllItsGoodsUnderTheInsertsId) {
  // An order of the same number stored before (a submission repeated):
  // the new order's id is its own, not the one a search by number finds.
  tdb.exec("insert into " + tdb.shop_name() + ".ecs_order_info (order_sn) values ('" +
           panel->cart().order_number() + "')");
  auto window = order_for_buyer("本地刷卡支付");
  // Yes to submitting, no to the card question that follows.
  tsv.messages.script({answer::kYes, answer::kNo});  // submit, then no card payment yet
  submit(*window);

  const std::string id = window->submitted_order_id().toStdString();
  EXPECT_EQ(id, "2");
  const std::string cols =
      "order_sn,user_id,consignee,email,country,province,city,district,address,tel,shenfen,"
      "order_status,shipping_status,pay_status,shipping_id,shipping_name,pay_id,pay_name,"
      "goods_amount,money_paid,order_amount,add_time,pay_time,trade_no";
  const std::string row = tdb.scalar("select concat_ws('|'," + cols + ") from " +
                                     tdb.shop_name() + ".ecs_order_info where order_id=" + id);
  // The fixed clock time as seconds since the epoch, read as local time.
  const std::string add_time = std::to_string(
      QDateTime(QDate(2016, 8, 11), QTime(6, 20, 30)).toSecsSinceEpoch());
  // pay_id is 13 from the second payment table. goods_amount and order_amount are 2 × 39.5 + 49.5
  // = 128.5; nothing is paid, so money_paid is 0 and pay_time and trade_no are empty.
  EXPECT_EQ(row, "20168116203012345|7|张三|a@example.cn|1|6|60|600|北京路1号|13912345678|"
                 "110101199003071234|1|0|0|1|快递包邮|13|本地刷卡支付|128.5|0|128.5|" +
                     add_time + "||");
  // Both goods rows sit under the new order's id, in cart order, with the merged quantity 2.
  EXPECT_EQ(tdb.scalar("select group_concat(concat_ws('|',order_id,goods_id,goods_name,goods_sn,"
                       "goods_number,market_price,goods_price,is_real) order by rec_id "
                       "separator ';') from " + tdb.shop_name() + ".ecs_order_goods"),
            "2|21|澳洲奶粉|SKU21|2|0|39.5|1;2|22|日本面膜|SKU22|1|0|49.5|1");
  // No at the card question leaves the order unpaid and the window open.
  EXPECT_EQ(sales_count(), "0");
  EXPECT_TRUE(window->isVisible());
}

TEST_F(CrossBorderOrderTest, APageThatCannotOpenIsSaidBeforeTheOrderIsStored) {
  // This run has no browser for the pages (the settings named none when the
  // program started); they have been named since.
  settings().set_alipay_page("http://pay.example/alipay/");
  settings().set_wechat_page("http://pay.example/wechat/");
  for (const char* kind : {"支付宝", "新版本微信支付电脑版"}) {
    SCOPED_TRACE(kind);
    tsv.messages.shown.clear();
    auto window = order_for_buyer(kind);
    submit(*window);
    // The only message is the refusal, so the check comes before the submit question and before
    // any row is written.
    ASSERT_EQ(tsv.messages.shown.size(), 1u);  // no question to submit first
    EXPECT_EQ(tsv.messages.last_text(), payment_page_needs_restart_text());
    EXPECT_EQ(order_count(), "0");
    EXPECT_TRUE(tsv.opener.opened.empty());
    EXPECT_TRUE(window->isVisible());
  }
  // Paying on the shop's own pictures needs no browser.
  settings().set_offline_qr_payment("真");
  // With the shop's own QR pictures on, the same kind asks and stores the order.
  auto window = order_for_buyer("支付宝");
  tsv.messages.script({answer::kYes});
  submit(*window);
  EXPECT_EQ(order_count(), "1");
}

TEST_F(CrossBorderOrderTest, APageWithoutItsAddressIsNamedBeforeTheOrderIsStored) {
  struct Case {
    const char* kind;
    const char* alipay_page;
    const char* wechat_page;
    bool browser;  // the program started with a browser for the pages
    const char* said;
  };
  const Case kCases[] = {
      {"新版本微信支付电脑版", "http://pay.example/alipay/", "", true,
       "网页支付页面无法打开：请在设置的“跨境设置”中填写“跨境微信支付地址”，或改用跨境本地付款。"},
      {"支付宝", "  ", "http://pay.example/wechat/", true,
       "网页支付页面无法打开：请在设置的“跨境设置”中填写“跨境支付宝支付地址”，或改用跨境本地付款。"},
      {"新版本微信支付电脑版", "", "", false,
       "网页支付页面无法打开：请在设置的“跨境设置”中填写“跨境微信支付地址”后重新启动程序，"
       "或改用跨境本地付款。"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.kind) + (c.browser ? " with a browser" : " without a browser"));
    // Fresh services per case, so whether a browser panel is registered differs by case; the
    // window still uses the fixture's panel and cart.
    TestServices run{tdb};
    register_online_windows(run.windows, run.services);
    // A panel registered under kPaymentBrowserPanel is what makes the window treat a page browser
    // as present.
    if (c.browser)
      run.windows.add_panel(std::string(kPaymentBrowserPanel),
                            [](QWidget& window) { return new QWidget(&window); });
    settings().set_alipay_page(c.alipay_page);
    settings().set_wechat_page(c.wechat_page);
    CrossBorderOrderWindow window(run.services, *panel);
    window.show();
    run_first_reads(window);
    window.set_web_user("C0007", "买家甲");
    window.load_web_user_for_order();
    window.findChild<QComboBox*>("组合框1")->setCurrentText(QString::fromUtf8(c.kind));
    run.messages.script({answer::kYes});
    submit(window);
    ASSERT_EQ(run.messages.shown.size(), 1u);  // no question to submit first
    EXPECT_EQ(run.messages.last_text(), c.said);
    EXPECT_EQ(order_count(), "0");
    EXPECT_TRUE(run.opener.opened.empty());
    EXPECT_TRUE(window.isVisible());
  }
}

TEST_F(CrossBorderOrderTest, AGoodsRowThatCannotBeStoredLeavesNoOrderAndOpensNoPayment) {
  // A fee typed with a character the shop's GBK database cannot hold.
  panel->cart().add_line({"f1", "包装费😀", "1", "5", "", "无"});
  settings().set_offline_qr_payment("真");
  auto window = order_for_buyer("支付宝");
  tsv.messages.script({answer::kYes});
  submit(*window);

  EXPECT_EQ(order_count(), "0");
  EXPECT_EQ(tdb.scalar("select count(*) from " + tdb.shop_name() + ".ecs_order_goods"), "0");
  EXPECT_TRUE(tsv.opener.opened.empty());
  EXPECT_EQ(window->submitted_order_id(), "");
  ASSERT_FALSE(tsv.messages.shown.empty());
  EXPECT_NE(tsv.messages.last_text().find("跨境订单提交失败"), std::string::npos);
  EXPECT_TRUE(window->isVisible());
  // The cart keeps its three lines: the merged goods, the second goods and the fee.
  EXPECT_EQ(panel->cart().lines().size(), 3u);
}

TEST_F(CrossBorderOrderTest, TheNextBuyerWithoutAnAddressShowsNoneOfTheLastBuyersData) {
  auto window = order_for_buyer("支付宝");
  EXPECT_EQ(label(*window, "透明标签4"), "张三");  // the address stored last
  EXPECT_EQ(label(*window, "透明标签3"), "C0007");
  EXPECT_TRUE(window->findChild<QPushButton*>("注册1")->isVisibleTo(window.get()));

  window->set_web_user("C0008", "买家乙");
  window->load_web_user_for_order();
  // The new buyer has no address, so every address row shows the missing text and no value from
  // buyer 7 remains.
  for (const char* row : {"透明标签4", "透明标签6", "透明标签8", "透明标签10"})
    EXPECT_EQ(label(*window, row), kMissing) << row;
  EXPECT_EQ(label(*window, "透明标签3"), "C0008");
  EXPECT_EQ(window->findChild<QWidget*>("ID")->property("text").toString(), "8");
  // The hidden holders of buyer 7's e-mail and region are emptied as well.
  for (const char* holder : {"邮箱", "省", "市", "区"}) EXPECT_EQ(label(*window, holder), "") << holder;
  EXPECT_FALSE(window->has_web_user_address());
  EXPECT_FALSE(window->findChild<QPushButton*>("注册1")->isVisibleTo(window.get()));
  EXPECT_TRUE(window->findChild<QPushButton*>("登录")->isVisibleTo(window.get()));
  EXPECT_EQ(window->findChild<QComboBox*>("组合框1")->currentIndex(), -1);
}

// The buyer read again on a link that died is told, not taken for a buyer
// without an address and payment kinds: the buyer's own address and the
// kinds stay, and the order can still be submitted once the link is back.
// Another buyer's address never goes with the buyer named now.
TEST_F(CrossBorderOrderTest, AFailedReadOfTheBuyerIsToldAndKeepsOnlyThatBuyersData) {
  auto window = order_for_buyer("本地刷卡支付");
  // The shop connection now points at a server that is gone, so the next read of the buyer fails.
  tsv.databases.shop_db.replace(connection_whose_server_is_gone(tdb.shop_name()));
  const DbTimeLimit quick(DbTimeLimits{0ms, 0ms, 300ms});
  auto* kinds = window->findChild<QComboBox*>("组合框1");
  const auto submit_shown = [&] {
    return window->findChild<QPushButton*>("注册1")->isVisibleTo(window.get());
  };

  // A failed read of the same buyer keeps that buyer's address, the four kinds and the submit
  // button.
  window->load_web_user_for_order();
  ASSERT_EQ(tsv.messages.shown.size(), 1u);
  EXPECT_TRUE(tsv.messages.last_text().starts_with("无法查询网站用户，请稍后重试："));
  EXPECT_EQ(label(*window, "透明标签4"), "张三");
  EXPECT_EQ(label(*window, "透明标签10"), "北京路1号");
  EXPECT_EQ(kinds->count(), 4);
  EXPECT_TRUE(window->has_web_user_address());
  EXPECT_TRUE(submit_shown());

  window->set_web_user("C0008", "买家乙");
  // The id is set directly because it cannot be read on the dead link.
  window->set_web_user_id("8");
  // The failed read of another buyer clears buyer 7's address instead of keeping it, and hides the
  // submit button.
  window->load_web_user_for_order();
  ASSERT_EQ(tsv.messages.shown.size(), 2u);
  EXPECT_TRUE(tsv.messages.last_text().starts_with("无法查询网站用户，请稍后重试："));
  for (const char* row : {"透明标签4", "透明标签6", "透明标签8", "透明标签10"})
    EXPECT_EQ(label(*window, row), kMissing) << row;
  EXPECT_EQ(label(*window, "透明标签3"), "C0008");
  EXPECT_FALSE(window->has_web_user_address());
  EXPECT_FALSE(submit_shown());
}

TEST_F(CrossBorderOrderTest, ALongAddressShowsWholeBeforeTheOrderIsSubmitted) {
  const std::string address = "新疆维吾尔自治区克孜勒苏柯尔克孜自治州阿克陶县幸福路1001号3栋2单元";
  tdb.exec("update " + tdb.shop_name() + ".ecs_user_address set address=" + sql_text(address));
  auto window = order_for_buyer("支付宝");
  auto* shown = window->findChild<QLabel*>("透明标签10");
  EXPECT_EQ(shown->text().toStdString(), address);
  EXPECT_EQ(shown->toolTip().toStdString(), address);
  // Wrapped within the label: every line of it fits its height.
  EXPECT_TRUE(shown->wordWrap());
  // The height the wrapped text needs at the label's width fits in the label's height.
  EXPECT_LE(shown->heightForWidth(shown->width()), shown->height());
  // The rows below it are not covered.
  EXPECT_GE(window->findChild<QLabel*>("透明标签12")->y(), shown->geometry().bottom());
  EXPECT_LT(window->findChild<QLabel*>("透明标签12")->geometry().bottom(),
            window->findChild<QPushButton*>("登录")->y());
}

TEST_F(CrossBorderOrderTest, AnAddressLongerThanItsLinesEndsInAnEllipsisAndIsStoredWhole) {
  // As long as the column holds: 255 characters.
  std::string address;
  // Stops at 255 × 3 bytes or more. No character here takes more than 3 bytes in UTF-8, so the
  // text holds at least 255 characters before left(255) cuts it.
  for (int n = 1; address.size() < 255 * 3; ++n)
    address += "幸福路" + std::to_string(n % 10) + "号" + std::string(n % 4 == 0 ? " " : "");
  const QString whole = QString::fromStdString(address).left(255);
  tdb.exec("update " + tdb.shop_name() + ".ecs_user_address set address=" +
           sql_text(whole.toStdString()));
  auto window = order_for_buyer("本地刷卡支付");
  auto* shown = window->findChild<QLabel*>("透明标签10");
  const QString text = shown->text();
  ASSERT_TRUE(text.endsWith(QStringLiteral("…")));
  // The label shows a prefix of the address followed by an ellipsis.
  EXPECT_TRUE(whole.startsWith(text.chopped(1)));
  EXPECT_GT(text.size(), 20);  // as much as the lines hold, not a stub
  EXPECT_LE(shown->heightForWidth(shown->width()), shown->height());
  EXPECT_EQ(shown->toolTip(), whole);
  // The order gets the whole address, not the text shown.
  tsv.messages.script({answer::kYes, answer::kNo});
  submit(*window);
  EXPECT_EQ(QString::fromStdString(tdb.scalar("select address from " + tdb.shop_name() +
                                               ".ecs_order_info")),
            whole);
}

TEST_F(CrossBorderOrderTest, TheNamedHiddenControlsOnlyShowWhatTheOrderKeeps) {
  // Whatever the controls are made to hold, the order uses the buyer, the
  // order id and the trade numbers the window was handed, and the cart's
  // sum as its amount.
  const char* const shown[] = {"ID",         "邮箱",       "省",        "市",
                               "区",         "付款方式",   "透明标签1", "透明标签3",
                               "透明标签4",  "透明标签6",  "透明标签8", "透明标签10",
                               "透明标签12"};
  const char* const payment_shown[] = {"订单号ID", "支付宝回调地址", "交易号", "微信回调地址",
                                       "微信交易号"};
  // Sets every named control's text to "99"; the checks show that the order takes none of these
  // texts.
  auto garble = [](QWidget& window, const char* name) {
    QWidget* control = window.findChild<QWidget*>(QString::fromUtf8(name));
    ASSERT_NE(control, nullptr) << name;
    control->setProperty("text", "99");
  };
  struct Case {
    CrossBorderPayment way;
    const char* trade_no;
  };
  const Case kCases[] = {{CrossBorderPayment::AlipayPage, "2016081121001004"},
                         {CrossBorderPayment::WechatPage, "4200000123"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.trade_no);
    fill_cart();
    auto window = order_for_buyer("货到付款");  // a kind that opens nothing
    for (const char* name : shown) garble(*window, name);
    // The amount is the cart's sum, whatever the panel's label shows.
    garble(*panel, "透明标签17");
    tsv.messages.script({answer::kYes});
    submit(*window);
    const std::string id = window->submitted_order_id().toStdString();
    ASSERT_FALSE(id.empty());
    // Buyer 7's stored data and the cart's 2 × 39.5 + 49.5 = 128.5, despite every garbled control.
    EXPECT_EQ(tdb.scalar("select concat_ws('|',user_id,consignee,email,province,city,district,"
                         "address,tel,shenfen,goods_amount,order_amount) from " + tdb.shop_name() +
                         ".ecs_order_info where order_id=" + id),
              "7|张三|a@example.cn|6|60|600|北京路1号|13912345678|110101199003071234|128.5|128.5");
    // The Alipay trade number comes from the return address handed here, and the WeChat one from
    // the value handed with its address.
    window->set_alipay_return_address("http://pay.example/return.php?trade_no=2016081121001004");
    window->set_wechat_return("http://pay.example/wx.php", "4200000123");
    for (const char* name : payment_shown) garble(*window, name);
    StandInPage page(*window);
    page.show();
    // Records on the page, which ends the sale when it closes; the order becomes paid with
    // money_paid equal to the cart's sum.
    window->record_crossborder_payment(c.way, &page);
    EXPECT_EQ(tdb.scalar("select concat_ws('|',pay_status,trade_no,money_paid) from " +
                         tdb.shop_name() + ".ecs_order_info where order_id=" + id),
              std::string("2|") + c.trade_no + "|128.5");
  }
}

TEST_F(CrossBorderOrderTest, TheKindChosenNotTheTextItShowsDecidesTheWayAndIsStored) {
  struct Case {
    const char* kind;            // chosen
    const char* shown;           // the text its item is made to show
    bool on_pictures;            // paid on the shop's own QR pictures
    std::vector<int> answers;    // to "submit?" and what follows
    const char* stored;          // pay_name|pay_id
    const char* opened;          // the payment window, "" for none
    const char* asked;           // the last question
  };
  // Traced: the second payment table's id follows the chosen item. With pictures on, 支付宝 opens the
  // picture window even though its item shows 货到付款. 本地刷卡支付 asks the card question even though its
  // item shows 支付宝.
  const Case kCases[] = {
      {"支付宝", "货到付款", true, {answer::kYes}, "支付宝|11", "OfflineQrPayWindow",
       "确定提交跨境订单吗？如需修改请点否！"},
      {"本地刷卡支付", "支付宝", false, {answer::kYes, answer::kNo}, "本地刷卡支付|13", "",
       "确定使用本地刷卡支付吗？如需修改支付请点否！"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.kind);
    fill_cart();
    tsv.opener.opened.clear();
    settings().set_offline_qr_payment(c.on_pictures ? "真" : "假");
    const std::string number = panel->cart().order_number();
    auto window = order_for_buyer(c.kind);
    auto* kinds = window->findChild<QComboBox*>("组合框1");
    kinds->setItemText(kinds->currentIndex(), QString::fromUtf8(c.shown));
    // Closes each payment window as soon as it opens, so submit returns.
    tsv.opener.on_open = [](QDialog& payment) { payment.close(); };
    for (int a : c.answers) tsv.messages.script({a});
    submit(*window);
    tsv.opener.on_open = nullptr;

    EXPECT_EQ(tdb.scalar("select concat_ws('|',pay_name,pay_id) from " + tdb.shop_name() +
                         ".ecs_order_info where order_sn='" + number + "'"),
              c.stored);
    EXPECT_EQ(tsv.opener.opened,
              *c.opened ? std::vector<std::string>{c.opened} : std::vector<std::string>{});
    EXPECT_EQ(tsv.messages.last_text(), c.asked);
  }
}

TEST_F(CrossBorderOrderTest, EachWayOfPayingBooksItsRowsPrintsItsTitlesAndClosesItsWindows) {
  enum class Window { None, Page, Pictures };
  struct Case {
    CrossBorderPayment way;
    Window payment_window;
    const char* kind_text;
    const char* trade_no;
    const char* success;
    const char* first_title;
    const char* second_title;
  };
  const Case kCases[] = {
      {CrossBorderPayment::OfflineCard, Window::None, "跨境线下刷卡付款", "跨境线下刷卡付款",
       "跨境线下刷卡支付成功！", "使用刷卡支付-第一联(客户)", "使用刷卡支付-第二联(存根)"},
      {CrossBorderPayment::LocalAlipayQr, Window::Pictures, "跨境本地支付宝付款",
       "跨境本地支付宝付款", "支付宝支付成功！", "使用支付宝支付-第一联(客户)",
       "使用支付宝支付-第二联(存根)"},
      {CrossBorderPayment::AlipayPage, Window::Page, "跨境线上支付宝付款", "2016081121001004",
       "支付宝订单支付成功！", "使用支付宝支付-第一联(客户)", "使用支付宝支付-第二联(存根)"},
      {CrossBorderPayment::LocalWechatQr, Window::Pictures, "跨境本地微信付款", "跨境本地微信付款",
       "微信支付成功！", "使用微信支付-第一联(客户)", "使用微信支付-第二联(存根)"},
      {CrossBorderPayment::WechatPage, Window::Page, "跨境线上微信付款", "4200000123",
       "微信订单支付成功！", "使用微信支付-第一联(客户)", "使用微信支付-第二联(存根)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.kind_text);
    fill_cart();
    tsv.printer.jobs.clear();
    const std::string number = panel->cart().order_number();
    auto window = order_for_buyer("货到付款");  // a kind that opens nothing
    tsv.messages.script({answer::kYes});
    submit(*window);
    const std::string id = window->submitted_order_id().toStdString();
    ASSERT_FALSE(id.empty());
    // The trade number is the last parameter of the return address.
    window->set_alipay_return_address(
        "http://pay.example/return.php?out_trade_no=" + QString::fromStdString(number) +
        "&trade_no=2016081121001004");
    window->set_wechat_return("http://pay.example/wx.php", "4200000123");

    std::unique_ptr<QDialog> payment;
    StandInPage* page = nullptr;
    // The unique_ptr owns the page; the raw pointer is kept to read closings after the checks.
    if (c.payment_window == Window::Page) payment.reset(page = new StandInPage(*window));
    if (c.payment_window == Window::Pictures)
      payment = std::make_unique<OfflineQrPayWindow>(tsv.services, window.get());
    if (payment) payment->show();
    window->record_crossborder_payment(c.way, payment.get());

    // One sales row under the order number, with the cart's sum and the clock's time; its payment
    // text names the way of paying.
    EXPECT_EQ(tdb.scalar("select concat_ws('|',xsdh7,ssk7,xssj7,syyxm7,fkfs7,sptm7,spmc7) from " +
                         tdb.store_name() + ".xsdh where xsdh7='" + number + "'"),
              number + "|128.5 元|2016-08-11 06:20:30|收银员甲|" + c.kind_text + "||");
    // After payment order_amount drops to 0 and money_paid holds the sum. trade_no is the way's
    // name for the local ways and the page's trade number otherwise.
    EXPECT_EQ(tdb.scalar("select concat_ws('|',pay_status,money_paid,order_amount,pay_time,"
                         "trade_no) from " + tdb.shop_name() + ".ecs_order_info where order_id=" + id),
              std::string("2|128.5|0|2016-08-11 06:20:30|") + c.trade_no);
    ASSERT_EQ(tsv.printer.jobs.size(), 1u);
    const auto texts = tsv.printer.jobs[0].texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), c.first_title), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), c.second_title), 1);
    // The paid line appears once in each of the receipt's two parts.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "跨境支付：128.5 元"), 2);
    EXPECT_EQ(tsv.toast.last_text(), c.success);
    EXPECT_FALSE(window->isVisible());
    if (payment) {
      EXPECT_FALSE(payment->isVisible());
    }
    if (page) {
      EXPECT_EQ(page->closings, 1);
    }
    // A finished payment empties the cart and starts a new order number.
    EXPECT_TRUE(panel->cart().empty());
    EXPECT_NE(panel->cart().order_number(), number);
  }
  // One sales row for each of the five cases.
  EXPECT_EQ(sales_count(), "5");
}

TEST_F(CrossBorderOrderTest, TheReceiptHasBothPartsAsLaidOut) {
  const ShopSettings s = settings();
  s.set_ticket_printer("TicketPrinter");
  s.set_custom_content(1, "欢迎光临");
  s.set_custom_content(2, "跨境直邮");
  s.set_custom_content(3, "正品保证");
  s.set_service_phone("400-100-2000");
  s.set_joining_hotline("400-100-3000");
  const std::string number = panel->cart().order_number();
  auto window = order_for_buyer("本地刷卡支付");
  // Yes to submitting and yes to card payment, so the payment is recorded and printed.
  tsv.messages.script({answer::kYes, answer::kYes});
  submit(*window);

  ASSERT_EQ(tsv.printer.jobs.size(), 1u);
  const auto& job = tsv.printer.jobs[0];
  EXPECT_EQ(job.printer, "TicketPrinter");
  const std::string sep = "---------------------------";
  // The merged goods line shows 2 and its subtotal 2 × 39.5 = 79.
  const std::vector<std::string> order_part = {
      "收银员：收银员甲", "单据号：" + number, "时间：2016年8月11日6时20分30秒", sep,
      "产品名        数量  小计", "澳洲奶粉", "              2   79", "日本面膜",
      "              1   49.5", sep, "共计 3 件商品", "跨境支付：128.5 元"};
  std::vector<std::string> expected = {"使用刷卡支付-第一联(客户)"};
  expected.insert(expected.end(), order_part.begin(), order_part.end());
  for (const char* t : {"---------------------------", "温馨提示：购买未完税产品，",
                        "因需邮寄，还请亲耐心等待！", "---------------------------", "欢迎光临",
                        "跨境直邮", "正品保证", "客服电话：400-100-2000", "加盟热线：400-100-3000",
                        "            ", "---------------------------", "            ",
                        "使用刷卡支付-第二联(存根)"})
    expected.push_back(t);
  expected.insert(expected.end(), order_part.begin(), order_part.end());
  const auto texts = job.texts();
  // Everything before the first part's title is the head, checked on its own below.
  const auto first = std::find(texts.begin(), texts.end(), "使用刷卡支付-第一联(客户)");
  ASSERT_NE(first, texts.end());
  EXPECT_EQ(std::vector<std::string>(first, texts.end()), expected);
  // The head: the shop's picture over the blank lines and the greeting.
  EXPECT_NE(std::find(texts.begin(), first, "        扫一扫有惊喜"), first);
}

TEST_F(CrossBorderOrderTest, APaymentIsRecordedOnce) {
  struct Case {
    const char* what;
    DbCommitFault fault;
    bool second_window;  // the same order recorded again from another window
  };
  // Traced: a second report from the same window, a lost commit answer and a second window booking
  // the same order number each still leave one sales row, pay status 2, one success toast and one
  // closing of the page.
  const Case kCases[] = {{"reported twice", DbCommitFault::None, false},
                         {"commit answer lost", DbCommitFault::LoseCommitAnswer, false},
                         {"again from another window", DbCommitFault::None, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    fill_cart();
    tsv.toast.texts.clear();
    const std::string number = panel->cart().order_number();
    auto window = order_for_buyer("货到付款");
    tsv.messages.script({answer::kYes});
    submit(*window);
    const QString id = window->submitted_order_id();
    StandInPage page(*window);
    page.show();
    // On the shop's connection, which the window opens afresh for the payment.
    tsv.databases.shop_db.get()->set_next_commit_fault(c.fault);
    window->record_crossborder_payment(CrossBorderPayment::WechatPage, &page);
    window->record_crossborder_payment(CrossBorderPayment::WechatPage, &page);
    if (c.second_window) {
      // A cashier who could not learn the outcome books the order again.
      fill_cart();
      // start_order empties the cart and takes the old number, so the second window submits an
      // order under the same number.
      panel->cart().start_order(number);
      panel->cart().add_line({"21", "澳洲奶粉", "1", "39.5", "", "SKU21"});
      auto again = order_for_buyer("货到付款");
      tsv.messages.script({answer::kYes});
      submit(*again);
      again->record_crossborder_payment(CrossBorderPayment::OfflineCard, nullptr);
    }
    EXPECT_EQ(tdb.scalar("select count(*) from " + tdb.store_name() + ".xsdh where xsdh7='" +
                         number + "'"), "1");
    EXPECT_EQ(tdb.scalar("select pay_status from " + tdb.shop_name() +
                         ".ecs_order_info where order_id=" + id.toStdString()), "2");
    EXPECT_EQ(std::count(tsv.toast.texts.begin(), tsv.toast.texts.end(), "微信订单支付成功！"), 1);
    EXPECT_EQ(page.closings, 1);
    // The live connection serves the next case.
    tsv.databases.shop_db.replace(tdb.connect_shop());
  }
}

TEST_F(CrossBorderOrderTest, AFailedRecordingKeepsTheCartAndBooksNothing) {
  // The order row was removed meanwhile: the update matches none.
  auto window = order_for_buyer("本地刷卡支付");
  const std::string number = panel->cart().order_number();
  // Deletes the order rows when the card question is shown, so the update that records the payment
  // after yes matches no row.
  tsv.messages.on_ask = [this](const ScriptedMessageBox::Shown& shown) {
    if (shown.text.find("本地刷卡") != std::string::npos)
      tdb.exec("delete from " + tdb.shop_name() + ".ecs_order_info");
  };
  tsv.messages.script({answer::kYes, answer::kYes});
  submit(*window);
  EXPECT_EQ(sales_count(), "0");
  EXPECT_EQ(tsv.toast.last_text(), "支付失败,如果已经扣款，请联系店员进行处理！");
  EXPECT_TRUE(tsv.printer.jobs.empty());
  // The window still closes. The cart keeps its two lines but gets a new order number.
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(panel->cart().lines().size(), 2u);
  EXPECT_NE(panel->cart().order_number(), number);
}

TEST_F(CrossBorderOrderTest, TheQrPicturePressedDecidesTheWayAndNoRecordsNothing) {
  settings().set_offline_qr_payment("真");
  struct Case {
    const char* kind;      // chosen in the order window
    const char* pressed;   // picture box
    int answer;
    const char* expected;  // fkfs7, "" for nothing booked
  };
  // Traced: 图片框1 books the Alipay picture payment and 图片框2 the WeChat one, whatever kind was
  // chosen. No at the question books nothing and leaves the order unpaid.
  const Case kCases[] = {{"新版本微信支付电脑版", "图片框1", answer::kYes, "跨境本地支付宝付款"},
                         {"支付宝", "图片框2", answer::kYes, "跨境本地微信付款"},
                         {"支付宝", "图片框1", answer::kNo, ""}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.pressed);
    fill_cart();
    tsv.opener.opened.clear();
    const std::string number = panel->cart().order_number();
    auto window = order_for_buyer(c.kind);
    bool open_after_press = false;
    // Queues the answer to the question the press asks, presses the picture and notes whether the
    // picture window stayed open, then closes it.
    tsv.opener.on_open = [&](QDialog& qr) {
      tsv.messages.script({c.answer});
      QTest::mousePress(qr.findChild<QLabel*>(QString::fromUtf8(c.pressed)), Qt::LeftButton);
      open_after_press = qr.isVisible();
      qr.close();  // the close box, for No
    };
    tsv.messages.script({answer::kYes});
    submit(*window);
    tsv.opener.on_open = nullptr;

    EXPECT_EQ(tsv.opener.opened, std::vector<std::string>{"OfflineQrPayWindow"});
    EXPECT_EQ(tdb.scalar("select fkfs7 from " + tdb.store_name() + ".xsdh where xsdh7='" +
                         number + "'"), c.expected);
    EXPECT_EQ(tdb.scalar("select pay_status from " + tdb.shop_name() +
                         ".ecs_order_info where order_sn='" + number + "'"),
              *c.expected ? "2" : "0");
    EXPECT_EQ(open_after_press, !*c.expected);
    EXPECT_FALSE(window->isVisible());
    EXPECT_NE(panel->cart().order_number(), number);
    // The cart is emptied only when a payment was booked; otherwise it keeps its lines under a new
    // order number.
    EXPECT_EQ(panel->cart().empty(), *c.expected != 0);
  }
}

}  // namespace
}  // namespace kasvel::test
