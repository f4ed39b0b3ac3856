// The web payment pages: which result pages book a payment (the shop's own
// site only, the success words in the bytes the page came in, once per
// window), the trade numbers read from them, the end of the sale on every
// closing, and the real browser engine filling and submitting the shop's
// start forms served on loopback.

#include "payment_page_window.h"
#include "payment_pages.h"
#include "shop_settings.h"
#include "test_services.h"
#include "payment_browser.h"
#include "online_window_names.h"

#include "gbk.h"
#include "online_windows.h"

#include <QHostAddress>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <map>

namespace kasvel {
namespace {

using test::TestDatabase;
using test::TestServices;

QByteArray gbk(const char* utf8) { return QByteArray::fromStdString(*utf8_to_gbk(utf8)); }

// The fields of the last form the browser sent to `path` (a form's blank is
// "+", its own "+" is "%2B").
QUrlQuery form_sent(const std::vector<QUrl>& requests, const QString& path) {
  QUrlQuery sent;
  for (const QUrl& r : requests)
    if (r.path() == path) sent = QUrlQuery(r.query(QUrl::FullyEncoded).replace('+', "%20"));
  return sent;
}

// Serves pages by path (the query is not part of the match) on 127.0.0.1 and
// records every request's path and query as sent.
class PageServer : public QTcpServer {
 public:
  struct Page {
    QByteArray content_type;
    QByteArray body;
  };

  PageServer() {
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  // The address of `path` under another host name that reaches the same
  // server: "localhost" is not the configured "127.0.0.1".
  QString url(const QString& path, const QString& host = "127.0.0.1") const {
    return QString("http://%1:%2%3").arg(host).arg(serverPort()).arg(path);
  }
  int requests_for(const QString& path) const {
    int n = 0;
    for (const QUrl& r : requests) n += r.path() == path;
    return n;
  }

  std::map<QString, Page> pages;
  std::vector<QUrl> requests;

 private:
  void serve(QTcpSocket* socket) {
    QByteArray& pending = m_pending[socket];
    pending += socket->readAll();
    if (!pending.contains("\r\n\r\n")) return;
    const QList<QByteArray> first = pending.left(pending.indexOf("\r\n")).split(' ');
    m_pending.erase(socket);
    const QUrl target(QString::fromLatin1(first.value(1)));
    requests.push_back(target);
    auto page = pages.find(target.path());
    const QByteArray status = page == pages.end() ? "404 Not Found" : "200 OK";
    const Page answer = page == pages.end() ? Page{"text/plain", "not here"} : page->second;
    socket->write("HTTP/1.1 " + status + "\r\nConnection: close\r\nContent-Type: " +
                  answer.content_type + "\r\nContent-Length: " +
                  QByteArray::number(answer.body.size()) + "\r\n\r\n" + answer.body);
    socket->disconnectFromHost();
  }

  std::map<QTcpSocket*, QByteArray> m_pending;
};

// The order window as the page windows see it: it records what they hand
// over and, like the order window, closes the page window it books from.
class RecordingHost : public QWidget, public CrossBorderPaymentHost {
 public:
  QString order_number() const override { return "KJ2026121400017"; }
  QString order_amount() const override { return "128.5"; }
  void set_alipay_return_address(const QString& address) override {
    alipay_addresses.push_back(address);
  }
  void set_wechat_return(const QString& address, const QString& number) override {
    wechat_returns.push_back({address, number});
  }
  void record_crossborder_payment(CrossBorderPayment kind, QWidget* window) override {
    payments.push_back(kind);
    if (close_on_record && window) window->close();
  }
  void end_crossborder_sale() override { ++sales_ended; }

  bool close_on_record = true;
  std::vector<QString> alipay_addresses;
  std::vector<std::pair<QString, QString>> wechat_returns;
  std::vector<CrossBorderPayment> payments;
  int sales_ended = 0;
};

// A browser that reaches the addresses a test names, holding the text the
// test gives, and records the forms it was asked to fill.
class FakeBrowser : public PaymentBrowser {
 public:
  using PaymentBrowser::PaymentBrowser;
  void load(const QUrl& address) override { loads.push_back(address); }
  QUrl address() const override { return m_address; }
  void fill_form(const PageForm& form) override { fills.push_back(form); }
  void read_text(std::function<void(const QString&)> done) override { done(m_text); }

  void reach(const QString& address, const QString& text = {}, bool ok = true) {
    m_address = QUrl(address);
    m_text = text;
    emit address_changed(m_address);
    emit loaded(ok);
  }

  std::vector<QUrl> loads;
  std::vector<PageForm> fills;

 private:
  QUrl m_address;
  QString m_text;
};

enum class Page { Alipay, Wechat };

class PaymentPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ShopSettings settings(tdb.run_dir());
    settings.set_shop_name("老王's \"好\"店");
    settings.set_alipay_page(server.url("/alipay/start").toStdString());
    settings.set_wechat_page(server.url("/wechat/start").toStdString());
  }

  // A page window on the fake browser.
  std::unique_ptr<PaymentPageWindow> open_fake(Page page) {
    tsv.windows.add_panel(std::string(kPaymentBrowserPanel), [this](QWidget& window) {
      browser = new FakeBrowser(&window);
      return browser;
    });
    std::unique_ptr<PaymentPageWindow> window;
    if (page == Page::Alipay)
      window = std::make_unique<AlipayPageWindow>(tsv.services, host);
    else
      window = std::make_unique<WechatPageWindow>(tsv.services, host);
    window->show();
    return window;
  }

  TestDatabase tdb;
  TestServices tsv{tdb};
  PageServer server;
  RecordingHost host;
  FakeBrowser* browser = nullptr;
};

TEST(PaymentPageRules, TradeNumbersAreReadFromTheirPlaces) {
  struct Case {
    const char* name;
    const char* address;
    const char* trade_number;
  };
  const Case kCases[] = {
      {"in the middle", "http://pay.shop.cn/return.php?out_trade_no=KJ1&trade_no=2026121422001&sign=x",
       "2026121422001"},
      {"last, with nothing after it", "http://pay.shop.cn/return.php?is_success=T&trade_no=2026121422002",
       "2026121422002"},
      {"first", "http://pay.shop.cn/return.php?trade_no=2026121422003&out_trade_no=KJ1",
       "2026121422003"},
      {"percent-encoded", "http://pay.shop.cn/return.php?trade_no=A%26B%3D1", "A&B=1"},
      {"only the order's own number", "http://pay.shop.cn/return.php?out_trade_no=KJ1", ""},
      {"none at all", "http://pay.shop.cn/return.php", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(alipay_trade_number(c.address), QString(c.trade_number));
  }

  struct TextCase {
    const char* name;
    const char* text;
    const char* number;
  };
  const TextCase kTexts[] = {
      {"between the markers", "支付结果：SUCCESS\n微信支付订单号：4200001234202612140001\n商户订单号：KJ1",
       "4200001234202612140001"},
      {"no end marker", "SUCCESS 微信支付订单号：4200001234", ""},
      {"no start marker", "SUCCESS 商户订单号：KJ1", ""},
  };
  for (const TextCase& c : kTexts) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wechat_transaction_number(c.text), QString(c.number));
  }
}

TEST(PaymentPageRules, TheAddressLineShowsTheShopsGbkTextAsItsCharacters) {
  const QByteArray shop_gbk = gbk("商店名称：老王");
  const QUrl address = QUrl::fromEncoded(
      "http://pay.shop.cn/alipay/index.php?body=" + shop_gbk.toPercentEncoding() +
      "&subject=%E4%B8%AD%E6%96%87&a=%26b");
  EXPECT_EQ(readable_address(address).toStdString(),
            "http://pay.shop.cn/alipay/index.php?body=商店名称：老王&subject=中文&a=%26b");
}

TEST(PaymentPageRules, OnlyTheConfiguredHostCounts) {
  struct Case {
    const char* reached;
    const char* configured;
    bool counts;
  };
  const Case kCases[] = {
      {"http://pay.shop.cn/return.php?trade_no=1", "http://pay.shop.cn/alipay/index.php", true},
      {"https://PAY.shop.cn/return.php", "http://pay.shop.cn/alipay/", true},
      {"http://pay.shop.cn.evil.example/return.php", "http://pay.shop.cn/", false},
      {"http://evil.example/pay.shop.cn/return.php", "http://pay.shop.cn/", false},
      {"http://pay.shop.cn/return.php", "", false},
      {"http://pay.shop.cn/return.php", " pay.shop.cn/alipay/index.php", true},
      {"file:///tmp/return.html", "file:///tmp/start.html", false},
      // Another port or scheme of the same host is another site.
      {"http://pay.shop.cn:8080/return.php", "http://pay.shop.cn/alipay/", false},
      {"http://pay.shop.cn/return.php", "http://pay.shop.cn:8080/alipay/", false},
      {"http://pay.shop.cn:8080/return.php", "http://pay.shop.cn:8080/alipay/", true},
      {"http://pay.shop.cn:80/return.php", "http://pay.shop.cn/alipay/", true},
      {"https://pay.shop.cn:8443/return.php", "http://pay.shop.cn/alipay/", false},
      {"http://pay.shop.cn/return.php", "https://pay.shop.cn/alipay/", false},
      {"ftp://pay.shop.cn/return.php", "http://pay.shop.cn/alipay/", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.reached) + " on " + c.configured);
    EXPECT_EQ(on_payment_site(QUrl(c.reached), c.configured), c.counts);
  }
}

TEST_F(PaymentPageTest, ResultPagesBookOnlyFromTheShopsSiteWithTheSuccessWords) {
  struct Case {
    const char* name;
    Page page;
    const char* content_type;
    QByteArray body;
    const char* reached;  // path and query on the test server
    const char* host;     // the configured host unless another is named
    QString page_text;    // what the browser shows of the page
    bool books;
    const char* number;   // the trade or transaction number booked
  };
  const QByteArray alipay_ok = "<html><head><meta charset=gbk></head><body>" + gbk("验证成功") +
                               "<br>" + gbk("支付宝交易号") + "</body></html>";
  const QByteArray wechat_ok = "<html><body>SUCCESS</body></html>";
  const QString wechat_text = "支付结果：SUCCESS\n微信支付订单号：4200001234202612140001\n商户订单号：KJ2026121400017";
  const Case kCases[] = {
      {"GBK return page, trade number in the middle", Page::Alipay, "text/html; charset=GBK",
       alipay_ok, "/alipay/return?out_trade_no=KJ2026121400017&trade_no=2026121422001&sign=abc",
       "127.0.0.1", {}, true, "2026121422001"},
      {"GBK return page, trade number last", Page::Alipay, "text/html; charset=GBK", alipay_ok,
       "/alipay/return?out_trade_no=KJ2026121400017&trade_no=2026121422002", "127.0.0.1", {},
       true, "2026121422002"},
      {"the success words in UTF-8 are not the GBK page's", Page::Alipay,
       "text/html; charset=utf-8", "<html><body>验证成功</body></html>",
       "/alipay/return?trade_no=2026121422003", "127.0.0.1", {}, false, ""},
      {"a page without the success words", Page::Alipay, "text/html; charset=GBK",
       "<html><body>" + gbk("验证失败") + "</body></html>", "/alipay/return?trade_no=1",
       "127.0.0.1", {}, false, ""},
      {"another host's success page", Page::Alipay, "text/html; charset=GBK", alipay_ok,
       "/alipay/return?trade_no=2026121422004", "localhost", {}, false, ""},
      {"WeChat page with SUCCESS", Page::Wechat, "text/html; charset=utf-8", wechat_ok,
       "/wechat/result?order_no=KJ2026121400017", "127.0.0.1", wechat_text, true,
       "4200001234202612140001"},
      {"WeChat SUCCESS without the number's markers", Page::Wechat, "text/html", wechat_ok,
       "/wechat/result", "127.0.0.1", "SUCCESS", true, ""},
      {"WeChat's words are case-sensitive", Page::Wechat, "text/html",
       "<html><body>success</body></html>", "/wechat/result", "127.0.0.1", "success", false, ""},
      {"another host's SUCCESS page", Page::Wechat, "text/html", wechat_ok, "/wechat/result",
       "localhost", wechat_text, false, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    host.alipay_addresses.clear();
    host.wechat_returns.clear();
    host.payments.clear();
    host.sales_ended = 0;
    const QString reached = server.url(c.reached, c.host);
    server.pages[QUrl(reached).path()] = {c.content_type, c.body};
    const int fetched_before = server.requests_for(QUrl(reached).path());
    auto window = open_fake(c.page);
    browser->reach(reached, c.page_text);

    EXPECT_EQ(window->findChild<QLineEdit*>("编辑框1")->text(), QUrl(reached).toString());
    // Another host's page is not even asked for.
    EXPECT_EQ(server.requests_for(QUrl(reached).path()) - fetched_before,
              QString(c.host) == "127.0.0.1" ? 1 : 0);
    if (!c.books) {
      EXPECT_TRUE(host.payments.empty());
      EXPECT_TRUE(host.alipay_addresses.empty());
      EXPECT_TRUE(host.wechat_returns.empty());
      EXPECT_EQ(host.sales_ended, 0);
      continue;
    }
    const CrossBorderPayment kind =
        c.page == Page::Alipay ? CrossBorderPayment::AlipayPage : CrossBorderPayment::WechatPage;
    EXPECT_EQ(host.payments, std::vector<CrossBorderPayment>{kind});
    if (c.page == Page::Alipay) {
      ASSERT_EQ(host.alipay_addresses.size(), 1u);
      EXPECT_EQ(QUrl(host.alipay_addresses[0]), QUrl(reached));
      EXPECT_EQ(alipay_trade_number(host.alipay_addresses[0]), QString(c.number));
    } else {
      ASSERT_EQ(host.wechat_returns.size(), 1u);
      EXPECT_EQ(QUrl(host.wechat_returns[0].first), QUrl(reached));
      EXPECT_EQ(host.wechat_returns[0].second, QString(c.number));
    }
    // The order window closed the page: the sale ended once.
    EXPECT_EQ(host.sales_ended, 1);
  }
}

TEST_F(PaymentPageTest, ASuccessPageOnAnotherPortOfTheShopsHostBooksNothing) {
  // Another server on the shop's own host: a success page there with a
  // made-up trade number.
  PageServer other;
  other.pages["/alipay/return"] = {"text/html; charset=GBK", gbk("验证成功")};
  other.pages["/wechat/result"] = {"text/html", "SUCCESS"};
  for (Page page : {Page::Alipay, Page::Wechat}) {
    SCOPED_TRACE(page == Page::Alipay ? "Alipay" : "WeChat");
    auto window = open_fake(page);
    browser->reach(page == Page::Alipay ? other.url("/alipay/return?trade_no=666")
                                        : other.url("/wechat/result?order_no=1"),
                   "支付结果：SUCCESS\n微信支付订单号：666\n商户订单号：1");
    EXPECT_TRUE(host.payments.empty());
    EXPECT_TRUE(host.alipay_addresses.empty());
    EXPECT_TRUE(host.wechat_returns.empty());
  }
}

TEST_F(PaymentPageTest, OnePaymentIsRecordedOncePerWindow) {
  for (Page page : {Page::Alipay, Page::Wechat}) {
    SCOPED_TRACE(page == Page::Alipay ? "Alipay" : "WeChat");
    host.payments.clear();
    host.sales_ended = 0;
    // An order window whose booking left the page open (as a failed one
    // might, for a moment): the page shows the result again, and again.
    host.close_on_record = false;
    server.pages["/alipay/return"] = {"text/html; charset=GBK", gbk("验证成功")};
    server.pages["/wechat/result"] = {"text/html", "SUCCESS"};
    auto window = open_fake(page);
    const QString result = page == Page::Alipay ? server.url("/alipay/return?trade_no=77")
                                                : server.url("/wechat/result?order_no=1");
    browser->reach(result, "SUCCESS");
    browser->reach(result, "SUCCESS");
    browser->reach(result + "&again=1", "SUCCESS");
    EXPECT_EQ(host.payments.size(), 1u);
    window->close();
    EXPECT_EQ(host.sales_ended, 1);
  }
}

TEST_F(PaymentPageTest, ClosingEndsTheSaleOnceAndBooksNothing) {
  struct Case {
    const char* name;
    std::function<void(QDialog&)> close;
  };
  const Case kCases[] = {
      {"close box", [](QDialog& w) { w.close(); }},
      {"Escape", [](QDialog& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
      // Without a window manager the window has no frame: its own button.
      {"close button",
       [](QDialog& w) {
         auto* button = w.findChild<QPushButton*>("关闭按钮");
         ASSERT_NE(button, nullptr);
         EXPECT_TRUE(button->isVisible());
         // Over the page, clear of the address line.
         EXPECT_LE(w.findChild<QLineEdit*>("编辑框1")->geometry().right(), button->x());
         EXPECT_EQ(button->geometry().right(), w.width() - 1);
         QTest::mouseClick(button, Qt::LeftButton);
       }},
      {"rejected twice", [](QDialog& w) { w.reject(); w.reject(); }},
  };
  server.pages["/alipay/start"] = {"text/html", "<html><body>start</body></html>"};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    host.sales_ended = 0;
    host.payments.clear();
    auto window = open_fake(Page::Alipay);
    // The start page, filled and submitted; the customer never pays.
    browser->reach(server.url("/alipay/start"));
    ASSERT_EQ(browser->fills.size(), 1u);
    c.close(*window);
    EXPECT_EQ(host.sales_ended, 1);
    EXPECT_TRUE(host.payments.empty());
    // A success page the closed window's browser still reaches books nothing.
    server.pages["/alipay/return"] = {"text/html; charset=GBK", gbk("验证成功")};
    browser->reach(server.url("/alipay/return?trade_no=9"));
    EXPECT_TRUE(host.payments.empty());
    EXPECT_EQ(host.sales_ended, 1);
  }
}

// The real engine: the window opened by name from the order, the shop's
// start form filled (values with quotes and markup go in as they are) and
// submitted with the named button, the payment site's pages followed to the
// result page, which books with its numbers.
class RealBrowserTest : public PaymentPageTest {
 protected:
  void SetUp() override {
    PaymentPageTest::SetUp();
    register_web_payment_browser(tsv.windows);
    register_online_windows(tsv.windows, tsv.services);
  }

  // Opens the page window by name from the host and runs `drive` while it
  // is open.
  void open(std::string_view name, const std::function<void(QDialog&)>& drive) {
    tsv.opener.on_open = drive;
    ASSERT_TRUE(tsv.windows.open(name, &host));
  }
};

TEST_F(RealBrowserTest, AlipayStartFormIsFilledSubmittedAndItsReturnPageBooks) {
  // Decoys first: a hidden box of the same name and a button of another name.
  server.pages["/alipay/start"] = {"text/html; charset=utf-8", R"html(<html><body>
<form action="/alipay/pay" method="get">
<input type="hidden" name="out_trade_no" value="decoy">
<input type="text" name="out_trade_no">
<input type="text" id="WIDsubject" name="subject">
<input type="text" name="WIDtotal_fee">
<input type="password" title="WIDbody" name="body">
<input type="submit" name="取消" value="取消" formaction="/alipay/cancel">
<input type="submit" name="确认支付" value="确认支付">
</form></body></html>)html"};
  // The payment site shows its code, and once paid sends the browser back
  // to the shop's return page.
  server.pages["/alipay/pay"] = {
      "text/html", R"html(<html><head><meta http-equiv="refresh" content="0;url=/alipay/return?out_trade_no=KJ2026121400017&trade_no=2026121422009"></head><body>scan</body></html>)html"};
  server.pages["/alipay/return"] = {"text/html; charset=GBK",
                                    "<html><body>" + gbk("验证成功") + "</body></html>"};

  open(online_names::kAlipayPageWindow, [&](QDialog& window) {
    EXPECT_EQ(window.windowTitle(), "跨境支付宝支付窗口");
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    EXPECT_NE(window.findChild<QWidget*>("超文本浏览框1"), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.payments.empty(); }, 60000));
  });

  // Asked for by the browser's submit, and once more for its bytes.
  ASSERT_EQ(server.requests_for("/alipay/pay"), 2);
  EXPECT_EQ(server.requests_for("/alipay/cancel"), 0);
  const QUrlQuery sent = form_sent(server.requests, "/alipay/pay");
  EXPECT_EQ(sent.allQueryItemValues("out_trade_no", QUrl::FullyDecoded),
            (QStringList{"decoy", "KJ2026121400017"}));
  // Found by id and by title as well as by name.
  EXPECT_EQ(sent.queryItemValue("subject", QUrl::FullyDecoded), "KJ2026121400017");
  EXPECT_EQ(sent.queryItemValue("WIDtotal_fee", QUrl::FullyDecoded), "128.5");
  EXPECT_EQ(sent.queryItemValue("body", QUrl::FullyDecoded), "商店名称：老王's \"好\"店跨境支付");
  EXPECT_EQ(host.payments, std::vector<CrossBorderPayment>{CrossBorderPayment::AlipayPage});
  ASSERT_EQ(host.alipay_addresses.size(), 1u);
  EXPECT_EQ(alipay_trade_number(host.alipay_addresses[0]), "2026121422009");
  EXPECT_EQ(host.sales_ended, 1);
}

TEST_F(RealBrowserTest, WechatStartFormIsFilledAndItsResultPageBooks) {
  server.pages["/wechat/start"] = {"text/html; charset=utf-8", R"html(<html><body>
<form id="f" action="/wechat/pay" method="get">
<input type="text" name="order_no">
<input type="text" name="product_name" id="product_name">
<input type="text" name="order_price">
<input type="hidden" name="shop" value="">
<button type="button" name="用微信支付" onclick="document.getElementById('f').submit()">用微信支付</button>
</form></body></html>)html"};
  server.pages["/wechat/pay"] = {
      "text/html; charset=utf-8",
      "<html><body><p>SUCCESS</p><p>微信支付订单号：4200001234202612140009</p><p>商户订单号：KJ2026121400017</p></body></html>"};

  open(online_names::kWechatPageWindow, [&](QDialog& window) {
    EXPECT_EQ(window.windowTitle(), "跨境微信支付窗口");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.payments.empty(); }, 60000));
  });

  const QUrlQuery sent = form_sent(server.requests, "/wechat/pay");
  EXPECT_EQ(sent.queryItemValue("order_no", QUrl::FullyDecoded), "KJ2026121400017");
  EXPECT_EQ(sent.queryItemValue("product_name", QUrl::FullyDecoded), "KJ2026121400017");
  EXPECT_EQ(sent.queryItemValue("order_price", QUrl::FullyDecoded), "128.5");
  EXPECT_EQ(host.payments, std::vector<CrossBorderPayment>{CrossBorderPayment::WechatPage});
  ASSERT_EQ(host.wechat_returns.size(), 1u);
  EXPECT_EQ(host.wechat_returns[0].second, "4200001234202612140009");
  EXPECT_EQ(host.sales_ended, 1);
}

TEST_F(RealBrowserTest, NoPageWindowOpensWithoutAnOrder) {
  QWidget not_an_order;
  EXPECT_FALSE(tsv.windows.open(online_names::kAlipayPageWindow, &not_an_order));
  EXPECT_FALSE(tsv.windows.open(online_names::kWechatPageWindow, nullptr));
  EXPECT_EQ(host.sales_ended, 0);
}

}  // namespace
}  // namespace kasvel
