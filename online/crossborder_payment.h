#pragma once
// The ways a cross-border order is paid, and what a payment window needs of
// the order it takes the money for. CrossBorderOrderWindow is the order: it
// opens the payment windows with itself as where the request came from.

#include <QString>

class QWidget;

namespace kasvel {

enum class CrossBorderPayment {
  OfflineCard,    // card payment at the till
  LocalAlipayQr,  // the shop's own Alipay picture scanned
  AlipayPage,     // the shop's Alipay web page
  LocalWechatQr,  // the shop's own WeChat picture scanned
  WechatPage,     // the shop's WeChat web page
};

class CrossBorderPaymentHost {
 public:
  virtual ~CrossBorderPaymentHost() = default;

  // The till's cross-border order number, and the amount to pay: the
  // cart's sum in the number form ("128.5").
  virtual QString order_number() const = 0;
  virtual QString order_amount() const = 0;

  // What a payment page read from its result page: Alipay's return address
  // (the trade number is taken from it), WeChat's return address and
  // transaction number.
  virtual void set_alipay_return_address(const QString& address) = 0;
  virtual void set_wechat_return(const QString& address, const QString& transaction_number) = 0;

  // Books the paid order, prints its receipt and closes the windows the way
  // of paying names; `payment_window` is the page or picture window the
  // money was taken in (none for a card payment).
  virtual void record_crossborder_payment(CrossBorderPayment kind, QWidget* payment_window) = 0;
  // A payment page was closed, paid or not: the order window closes and the
  // till's cross-border cart starts again under a new order number.
  virtual void end_crossborder_sale() = 0;
};

}  // namespace kasvel
