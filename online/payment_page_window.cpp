#include "payment_page_window.h"

#include "payment_browser.h"
#include "services.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>

namespace kasvel {

PaymentPageWindow::PaymentPageWindow(Services& services, CrossBorderPaymentHost& host,
                                     const Layout& layout, const std::string& page_address)
    : QDialog(nullptr), m_services(services), m_host(host) {
  setWindowTitle(layout.caption);
  resize(layout.size);
  QWidget* panel = services.windows.make_panel(kPaymentBrowserPanel, *this);
  m_browser = dynamic_cast<PaymentBrowser*>(panel);
  if (!m_browser) {
    delete panel;
    return;
  }
  m_browser->setObjectName("超文本浏览框1");
  m_browser->setGeometry(layout.browser);
  // The address line lies over the top of the page.
  m_address_line = new QLineEdit(this);
  m_address_line->setObjectName("编辑框1");
  m_address_line->setGeometry(layout.address_line);
  m_address_line->setReadOnly(true);
  m_address_line->raise();

  // A close button over the page's top right corner: maximised on a till
  // without a window manager, the window has no frame to close it with.
  m_close = new QPushButton("关闭", this);
  m_close->setObjectName("关闭按钮");
  m_close->setStyleSheet("QPushButton { background: #d9352b; color: white; font-weight: bold; "
                         "padding: 2px 14px; }");
  m_close->resize(m_close->sizeHint().width(), layout.address_line.height() + 8);
  connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

  connect(m_browser, &PaymentBrowser::address_changed, m_address_line,
          [this](const QUrl& address) { m_address_line->setText(readable_address(address)); });
  connect(m_browser, &PaymentBrowser::loaded, this, [this](bool ok) { page_loaded(ok); });
  m_browser->load(payment_page_address(QString::fromStdString(page_address)));
  // Maximised; without a window manager (a kiosk session) the state alone
  // does not size the window, so the screen's size is taken too.
  if (QScreen* s = screen()) setGeometry(s->availableGeometry());
  setWindowState(Qt::WindowMaximized);
}

void PaymentPageWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  fit_payment_browser();
}

void PaymentPageWindow::fit_payment_browser() {
  if (!m_browser || !m_close) return;
  m_browser->resize(size());
  // The address line leaves the close button its room at its right end.
  const int close_x = m_browser->x() + m_browser->width() - m_close->width();
  m_close->move(close_x, 0);
  m_close->raise();
  m_address_line->setGeometry(m_browser->x(), m_address_line->y(), close_x - m_browser->x(),
                              m_address_line->height());
}

void PaymentPageWindow::done(int result) {
  const bool first = !m_closed;
  m_closed = true;
  QDialog::done(result);
  if (first) close_payment_page();
}

void PaymentPageWindow::close_payment_page() {
  // The order window closes and the till's cart starts a new order, whether
  // or not this one was paid.
  m_host.end_crossborder_sale();
}

void PaymentPageWindow::page_loaded(bool ok) {
  QPointer<PaymentPageWindow> alive(this);
  const int load = ++m_loads;
  m_check_due = true;
  if (!m_checking) {
    m_checking = true;
    while (alive && m_check_due && !m_closed && !m_paid) {
      m_check_due = false;
      check_result();
    }
    if (!alive) return;
    m_checking = false;
  }
  // A document that failed to load has no form to fill.
  if (ok && load == m_loads && !m_closed && !m_paid) fill_page();
}

QUrl PaymentPageWindow::take_paid_page(const std::string& configured_page,
                                       bool (*paid)(const QByteArray&)) {
  const QUrl address = m_browser->address();
  m_address_line->setText(readable_address(address));
  if (m_paid || m_closed || !on_payment_site(address, QString::fromStdString(configured_page)))
    return {};
  QPointer<PaymentPageWindow> alive(this);
  const QByteArray page = m_services.http.get(address.toString(QUrl::FullyEncoded));
  if (!alive || m_paid || m_closed || !paid(page)) return {};
  m_paid = true;
  return address;
}

void PaymentPageWindow::record_payment(CrossBorderPayment kind) {
  // Closed meanwhile: the sale has ended, and the till shows the next order.
  if (m_closed) return;
  m_host.record_crossborder_payment(kind, this);
}

AlipayPageWindow::AlipayPageWindow(Services& services, CrossBorderPaymentHost& host)
    : PaymentPageWindow(services, host,
                        {"跨境支付宝支付窗口", {600, 500}, {0, 0, 600, 465}, {0, 0, 592, 20}},
                        services.settings().alipay_page()) {
  setObjectName("AlipayPageWindow");
}

void AlipayPageWindow::fill_alipay_page() {
  m_browser->fill_form(alipay_page_form(m_host.order_number(), m_host.order_amount(),
                                        payment_shop_text(m_services.settings().shop_name())));
}

void AlipayPageWindow::check_alipay_result() {
  const QUrl page = take_paid_page(m_services.settings().alipay_page(), alipay_page_paid);
  if (page.isEmpty()) return;
  m_host.set_alipay_return_address(page.toString(QUrl::FullyEncoded));
  record_payment(CrossBorderPayment::AlipayPage);
}

WechatPageWindow::WechatPageWindow(Services& services, CrossBorderPaymentHost& host)
    : PaymentPageWindow(services, host,
                        {"跨境微信支付窗口", {550, 400}, {0, 0, 544, 360}, {0, 0, 544, 20}},
                        services.settings().wechat_page()) {
  setObjectName("WechatPageWindow");
}

void WechatPageWindow::fill_wechat_page() {
  m_browser->fill_form(wechat_page_form(m_host.order_number(), m_host.order_amount()));
}

void WechatPageWindow::check_wechat_result() {
  const QUrl page = take_paid_page(m_services.settings().wechat_page(), wechat_page_paid);
  if (page.isEmpty()) return;
  // The transaction number is read from the page the browser shows, decoded
  // as the browser decoded it.
  QPointer<WechatPageWindow> self(this);
  m_browser->read_text([self, page](const QString& text) {
    // A window closed meanwhile hands nothing over (see record_payment).
    if (!self || self->m_closed) return;
    self->m_host.set_wechat_return(page.toString(QUrl::FullyEncoded),
                                   wechat_transaction_number(text));
    self->record_payment(CrossBorderPayment::WechatPage);
  });
}

}  // namespace kasvel
