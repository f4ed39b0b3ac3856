#pragma once
// Payment by the shop's own two QR pictures (WeChat and Alipay), for an
// order just submitted: the customer scans one and pays, the cashier checks
// that the money arrived and presses the picture that was paid, which
// records the payment of that way on the order window it was opened from
// (a CrossBorderPaymentHost). Closing this window closes the order window
// too.

#include <QDialog>

class QLabel;

namespace kasvel {

class CrossBorderPaymentHost;
struct Services;

class OfflineQrPayWindow : public QDialog {
  Q_OBJECT

 public:
  // `order` is the order window (the host of the payment); the window
  // records nothing without one.
  OfflineQrPayWindow(Services& services, QWidget* order);

  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void confirm_picture(bool alipay);

  Services& m_services;
  QWidget* m_order;
  CrossBorderPaymentHost* m_host;
  QLabel* m_alipay = nullptr;  // 图片框1
  QLabel* m_wechat = nullptr;  // 图片框2
  bool m_asking = false;
  bool m_closed = false;
};

}  // namespace kasvel
