#include "offline_notice_window.h"

#include <QApplication>
#include <QPainter>

namespace kasvel {

OfflineNoticeWindow::OfflineNoticeWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowDoesNotAcceptFocus) {
  setObjectName("OfflineNoticeWindow");
  setFixedSize(700, 268);
  setWindowTitle("网上支付完成");
  setAttribute(Qt::WA_ShowWithoutActivating);
}

void OfflineNoticeWindow::showEvent(QShowEvent* event) {
  QWidget* active = QApplication::activeWindow();
  m_keyboard_owner = active != this ? active : nullptr;
  QWidget::showEvent(event);
}

bool OfflineNoticeWindow::event(QEvent* event) {
  // Asked not to, the notice is given the keyboard all the same on some
  // desktops and where no window manager runs (a kiosk): it hands it back.
  // Keys given to the notice would be lost, and once it hides no window
  // would have the keyboard.
  if (event->type() == QEvent::WindowActivate && m_keyboard_owner &&
      m_keyboard_owner->isVisible())
    m_keyboard_owner->activateWindow();
  return QWidget::event(event);
}

void OfflineNoticeWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0xF4, 0xF6, 0xF9));
  p.setPen(QColor(0xC0, 0x39, 0x2B));
  QFont f = font();
  f.setPointSize(22);
  f.setBold(true);
  p.setFont(f);
  p.drawText(rect().adjusted(0, 40, 0, -120), Qt::AlignCenter, "网络已断开");
  f.setPointSize(13);
  f.setBold(false);
  p.setFont(f);
  p.setPen(QColor(0x44, 0x44, 0x44));
  p.drawText(rect().adjusted(20, 130, -20, -30), Qt::AlignCenter | Qt::TextWordWrap,
             "收银功能已暂停，请检查网线或网络设置。\n网络恢复后将自动继续。");
}

}  // namespace kasvel
