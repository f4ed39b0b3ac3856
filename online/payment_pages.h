#pragma once
// What the web payment pages are filled with and what their result pages
// are read for, without a window or a browser.

#include "payment_browser.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace kasvel {

// The start forms: the order number, the order's amount in the number form
// ("128.5"), and the shop text ("商店名称：" and the shop's name).
PageForm alipay_page_form(const QString& order_number, const QString& amount,
                          const QString& shop_text);
PageForm wechat_page_form(const QString& order_number, const QString& amount);

// The text the cashier's page windows show for the shop: "商店名称：" and
// the shop's name.
QString payment_shop_text(const std::string& shop_name);

// The configured page address as the browser loads it: as typed into an
// address bar, so "pay.shop.cn/alipay/" is an http address.
QUrl payment_page_address(const QString& configured_page);

// Whether `reached` lies on the site of the configured page address: the
// same scheme, host and port (the usual one when none is written), or the
// same host on https where the configured address is plain http on its
// usual port. Only the shop's own payment site may report a payment (a page
// elsewhere, also on another port of the same host, that prints the success
// text books nothing). Hosts compare without case; an empty or hostless
// configured address matches nothing.
bool on_payment_site(const QUrl& reached, const QString& configured_page);

// An address as the cashier reads it in the page window's address line:
// percent-encoded runs of non-ASCII bytes shown as their characters, read
// as UTF-8 when they are valid UTF-8 and as GBK otherwise (the shop's pages
// send their forms in GBK); ASCII escapes ("%26") stay as they are.
QString readable_address(const QUrl& address);

// The Alipay return page reports success with "验证成功" in its GBK bytes
// (a page in another encoding does not); the WeChat page with "SUCCESS".
bool alipay_page_paid(const QByteArray& page);
bool wechat_page_paid(const QByteArray& page);

// The trade number of an Alipay return address: its query parameter
// "trade_no", wherever it stands (also last), percent-decoded; empty when
// the address has none. "out_trade_no" is another parameter.
QString alipay_trade_number(const QString& return_address);

// The WeChat transaction number: the text of the result page between
// "微信支付订单号：" and the next "商户订单号", trimmed; empty when either
// marker is missing.
QString wechat_transaction_number(const QString& page_text);

}  // namespace kasvel
