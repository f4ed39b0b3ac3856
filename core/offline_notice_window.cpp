#include "offline_notice_window.h"

#include <QPainter>

namespace kasvel {

OfflineNoticeWindow::OfflineNoticeWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("OfflineNoticeWindow");
  setFixedSize(700, 268);
  setWindowTitle("网上支付完成");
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
