/*
 * Shows the shop's two QR pictures with captions. The dialog filters left presses on them, asks
 * the cashier to confirm, then has the order window record the payment of the picture pressed. The
 * host comes from a dynamic_cast of the order window, so without a payment host a confirmation
 * records nothing. done closes the order window once, after this dialog.
 */
#include "offline_qr_pay_window.h"

#include "crossborder_payment.h"
#include "online_window_names.h"
#include "reentry_guard.h"
#include "run_directory.h"
#include "services.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

namespace kasvel {
namespace {

// The file is read with read_file_bytes, and the label scales the picture to fit its box.
QLabel* make_picture(const char* name, QWidget* parent, QRect place, const std::string& file) {
  QLabel* label = new QLabel(parent);
  label->setObjectName(QString::fromUtf8(name));
  label->setGeometry(place);
  label->setScaledContents(true);
  label->setCursor(Qt::PointingHandCursor);
  // A missing or unreadable picture leaves the box empty; it can still be
  // pressed.
  QPixmap picture;
  if (!file.empty())
    if (const auto bytes = read_file_bytes(file))
      picture.loadFromData(QByteArray::fromStdString(*bytes));
  label->setPixmap(picture);
  return label;
}

QLabel* make_caption(const char* name, const char* text, QWidget* parent, QRect place) {
  QLabel* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(QString::fromUtf8(name));
  label->setGeometry(place);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

OfflineQrPayWindow::OfflineQrPayWindow(Services& services, QWidget* order)
    : QDialog(nullptr),
      m_services(services),
      m_order(order),
      m_host(dynamic_cast<CrossBorderPaymentHost*>(order)) {
  // The object name comes from the shared window names, so it matches the name the registry opens
  // this window by.
  setObjectName(QString::fromUtf8(online_names::kOfflineQrPayWindow.data(),
                                  static_cast<int>(online_names::kOfflineQrPayWindow.size())));
  setFixedSize(579, 288);
  setWindowTitle("跨境线下扫码支付");
  setStyleSheet("QLabel { font-size: 14px; }");
  const ShopSettings settings = m_services.settings();
  m_wechat = make_picture("图片框2", this, {64, 17, 192, 192}, settings.wechat_picture());
  make_caption("透明标签5", "微信在线转账", this, {72, 216, 192, 20});
  m_alipay = make_picture("图片框1", this, {312, 16, 192, 192}, settings.alipay_picture());
  make_caption("透明标签4", "支付宝在线转账", this, {312, 216, 192, 20});
  m_wechat->installEventFilter(this);
  m_alipay->installEventFilter(this);
}

bool OfflineQrPayWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
      (watched == m_alipay || watched == m_wechat)) {
    // The press is consumed, so the label gets nothing else from it.
    confirm_picture(watched == m_alipay);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void OfflineQrPayWindow::confirm_picture(bool alipay) {
  // m_asking guards the question: when the guard is not taken, the press does nothing.
  ReentryGuard guard(m_asking);
  if (!guard) return;
  if (m_services.messages.ask("确定核实支付信息吗？如无付款请点否！", kNoticeTitle,
                              Buttons::YesNo, Icon::Question) != answer::kYes)
    return;
  // The picture pressed decides the way, whatever kind the order named.
  if (m_host)
    m_host->record_crossborder_payment(
        alipay ? CrossBorderPayment::LocalAlipayQr : CrossBorderPayment::LocalWechatQr, this);
}

void OfflineQrPayWindow::done(int result) {
  // m_closed makes the close, and the order window's reject below, happen only once however often
  // done is called.
  if (m_closed) return;
  m_closed = true;
  QDialog::done(result);
  // Paid or not, the order window closes with this one.
  if (auto* order = qobject_cast<QDialog*>(m_order)) order->reject();
}

}  // namespace kasvel
