/*
 * Builds the form fields that start an Alipay or WeChat web payment and reads the result pages
 * that come back. It decides whether a reached address lies on the configured payment site, turns
 * an encoded address into text a cashier can read, and pulls the paid marker, trade number or
 * transaction number out of a result page. The functions share no state. on_payment_site reads the
 * configured address through payment_page_address, so the site it checks is the one the browser
 * loads.
 */
#include "payment_pages.h"

#include "gbk.h"
#include "texts.h"

#include <QUrlQuery>

namespace kasvel {
namespace {

// The result pages' words. The Alipay page is the shop's GBK page, and it is
// its bytes that are searched, as they came.
const QByteArray& alipay_success_bytes() {
  // The GBK bytes are made on the first call and kept for every later check, which compares them
  // byte for byte with the raw page.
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

namespace {

int port_of(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.port(scheme == "https" ? 443 : scheme == "http" ? 80 : -1);
}

}  // namespace

bool on_payment_site(const QUrl& reached, const QString& configured_page) {
  const QUrl site = payment_page_address(configured_page);
  if (site.host().isEmpty() || reached.host().compare(site.host(), Qt::CaseInsensitive) != 0)
    return false;
  const QString scheme = site.scheme().toLower();
  const QString reached_scheme = reached.scheme().toLower();
  if (reached_scheme == scheme) return port_of(reached) == port_of(site) && port_of(site) != -1;
  // A site configured as plain http on its usual port that moves its pages
  // to https on the usual port is still the shop's own site.
  return scheme == "http" && reached_scheme == "https" && port_of(site) == 80 &&
         port_of(reached) == 443;
}

QString readable_address(const QUrl& address) {
  const QByteArray encoded = address.toEncoded();
  const auto hex = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  };
  QString out;
  for (qsizetype i = 0; i < encoded.size();) {
    // A run of escapes of bytes 0x80 and above.
    QByteArray run;
    qsizetype end = i;
    // The test end + 2 < size keeps both hex digits inside the text. Only escapes of a byte with
    // its high bit set join the run, so "%E4%BD%A0" makes a run of three bytes, while "%26" is
    // byte 0x26 and is copied as '%', '2', '6'.
    while (end + 2 < encoded.size() && encoded[end] == '%' && hex(encoded[end + 1]) &&
           hex(encoded[end + 2]) && QByteArray::fromHex(encoded.mid(end + 1, 2))[0] & 0x80) {
      run += QByteArray::fromHex(encoded.mid(end + 1, 2));
      end += 3;
    }
    if (run.isEmpty()) {
      // Everything outside a run is copied one byte at a time; toEncoded yields ASCII, so Latin-1
      // keeps each byte as it is.
      out += QChar::fromLatin1(encoded[i++]);
      continue;
    }
    const QString utf8 = QString::fromUtf8(run);
    // Bytes that are not valid UTF-8 decode to replacement characters, and then the whole run is
    // read as GBK instead.
    out += utf8.contains(QChar::ReplacementCharacter)
               ? QString::fromStdString(gbk_to_utf8(std::string_view(run.constData(), run.size())))
               : utf8;
    i = end;
  }
  return out;
}

bool alipay_page_paid(const QByteArray& page) { return page.contains(alipay_success_bytes()); }

bool wechat_page_paid(const QByteArray& page) { return page.contains(kWechatSuccess); }

QString alipay_trade_number(const QString& return_address) {
  // QUrlQuery matches the key exactly, so "out_trade_no" never answers for "trade_no".
  return QUrlQuery(QUrl(return_address)).queryItemValue("trade_no", QUrl::FullyDecoded);
}

QString wechat_transaction_number(const QString& page_text) {
  return QString::fromStdString(
             text_between(page_text.toStdString(), kWechatNumberStart, kWechatNumberEnd))
      .trimmed();
}

}  // namespace kasvel
