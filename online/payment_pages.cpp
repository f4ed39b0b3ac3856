#include "payment_pages.h"

#include "gbk.h"
#include "texts.h"

#include <QUrlQuery>

namespace kasvel {
namespace {

// The result pages' words. The Alipay page is the shop's GBK page, and it is
// its bytes that are searched, as they came.
const QByteArray& alipay_success_bytes() {
  static const QByteArray bytes = QByteArray::fromStdString(*utf8_to_gbk("验证成功"));
  return bytes;
}
constexpr const char* kWechatSuccess = "SUCCESS";
constexpr const char* kWechatNumberStart = "微信支付订单号：";
constexpr const char* kWechatNumberEnd = "商户订单号";

}  // namespace

PageForm alipay_page_form(const QString& order_number, const QString& amount,
                          const QString& shop_text) {
  return {{{"out_trade_no", order_number},
           {"WIDsubject", order_number},
           {"WIDtotal_fee", amount},
           {"WIDbody", shop_text + "跨境支付"}},
          "确认支付"};
}

PageForm wechat_page_form(const QString& order_number, const QString& amount) {
  return {{{"order_no", order_number}, {"product_name", order_number}, {"order_price", amount}},
          "用微信支付"};
}

QString payment_shop_text(const std::string& shop_name) {
  return "商店名称：" + QString::fromStdString(shop_name);
}

QUrl payment_page_address(const QString& configured_page) {
  return QUrl::fromUserInput(configured_page.trimmed());
}

bool on_payment_site(const QUrl& reached, const QString& configured_page) {
  const QString site = payment_page_address(configured_page).host();
  return !site.isEmpty() && reached.host().compare(site, Qt::CaseInsensitive) == 0;
}

bool alipay_page_paid(const QByteArray& page) { return page.contains(alipay_success_bytes()); }

bool wechat_page_paid(const QByteArray& page) { return page.contains(kWechatSuccess); }

QString alipay_trade_number(const QString& return_address) {
  return QUrlQuery(QUrl(return_address)).queryItemValue("trade_no", QUrl::FullyDecoded);
}

QString wechat_transaction_number(const QString& page_text) {
  return QString::fromStdString(
             text_between(page_text.toStdString(), kWechatNumberStart, kWechatNumberEnd))
      .trimmed();
}

}  // namespace kasvel
