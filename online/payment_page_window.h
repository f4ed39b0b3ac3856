#pragma once
// The web payment pages of a submitted cross-border order: the shop's Alipay
// or WeChat page in an embedded browser, filled with the order and its
// amount and submitted, so that the page shows the code to scan. The window
// then reads every page the browser reaches; a result page of the shop's
// own payment site that reports success books the payment through the order
// window (CrossBorderPaymentHost), once. Closing the window, paid or not,
// ends the cross-border sale. Opened modally by the order window.

#include "crossborder_payment.h"
#include "payment_pages.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kasvel {

class PaymentBrowser;
struct Services;

class PaymentPageWindow : public QDialog {
  Q_OBJECT

 public:
  // False when the program has no browser to show the page in: such a
  // window is not opened.
  bool has_browser() const { return m_browser != nullptr; }

  // Closing, for whatever reason (the close box, or the order window after
  // it booked the payment or failed to), ends the cross-border sale.
  void done(int result) override;

 protected:
  struct Layout {
    const char* caption;
    QSize size;
    QRect browser;
    QRect address_line;
  };
  PaymentPageWindow(Services& services, CrossBorderPaymentHost& host, const Layout& layout,
                    const std::string& page_address);

  void resizeEvent(QResizeEvent* event) override;

  // What the page windows share of reading a page: the address of the page
  // the browser holds when it is a result page of the configured site whose
  // bytes, fetched again by a plain GET, `paid` accepts; empty otherwise.
  // It shows the address first, and takes a paid page as the one payment of
  // this window.
  QUrl take_paid_page(const std::string& configured_page, bool (*paid)(const QByteArray&));
  // Books the payment unless the window was closed meanwhile.
  void record_payment(CrossBorderPayment kind);

  virtual void fill_page() = 0;
  virtual void check_result() = 0;

  Services& m_services;
  CrossBorderPaymentHost& m_host;
  PaymentBrowser* m_browser = nullptr;
  QLineEdit* m_address_line = nullptr;
  QPushButton* m_close = nullptr;
  bool m_closed = false;

 private:
  void fit_payment_browser();
  void close_payment_page();
  // A document finished loading: its result is checked, then its form
  // filled.
  void page_loaded(bool ok);

  std::string m_page_address;
  // A page is read with a plain HTTP request that waits in an event loop of
  // its own, in which the browser may finish the next page: that page is
  // checked after the one under way, not inside it.
  bool m_checking = false;
  bool m_check_due = false;
  // Documents loaded so far: a form is filled only in the newest.
  int m_loads = 0;
  // The window books one payment at most.
  bool m_paid = false;
};

class AlipayPageWindow : public PaymentPageWindow {
  Q_OBJECT

 public:
  static constexpr WebPaymentPage kPage = WebPaymentPage::Alipay;
  AlipayPageWindow(Services& services, CrossBorderPaymentHost& host);

 private:
  void fill_page() override { fill_alipay_page(); }
  void check_result() override { check_alipay_result(); }
  void fill_alipay_page();
  void check_alipay_result();
};

class WechatPageWindow : public PaymentPageWindow {
  Q_OBJECT

 public:
  static constexpr WebPaymentPage kPage = WebPaymentPage::Wechat;
  WechatPageWindow(Services& services, CrossBorderPaymentHost& host);

 private:
  void fill_page() override { fill_wechat_page(); }
  void check_result() override { check_wechat_result(); }
  void fill_wechat_page();
  void check_wechat_result();
};

}  // namespace kasvel
