#include "export_progress_window.h"

#include <QFrame>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>

namespace kasvel {
namespace {

constexpr int kWidth = 376;
constexpr int kHeight = 26;

}  // namespace

ExportProgressWindow::ExportProgressWindow(QWidget* owner) : QWidget(owner, Qt::Tool) {
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle(QStringLiteral("正在导出，请稍候......"));
  setFixedSize(kWidth, kHeight);

  // Made first so that it lies under the progress bar.
  auto* frame = new QFrame(this);
  frame->setObjectName(QStringLiteral("窗口EX1"));
  frame->setGeometry(0, 0, kWidth, kHeight);
  frame->setStyleSheet(QStringLiteral("QFrame { background: #F4F7FB; }"));

  m_progress = new QProgressBar(this);
  m_progress->setObjectName(QStringLiteral("进度条EX1"));
  m_progress->setGeometry(0, 0, kWidth, kHeight);
  m_progress->setRange(0, 100);
  m_progress->setValue(0);
  m_progress->setAlignment(Qt::AlignCenter);

  // Kept with their names for code that looks them up; nothing drives them.
  auto* plain = new QProgressBar(this);
  plain->setObjectName(QStringLiteral("进度条1"));
  plain->hide();
  auto* timer = new QTimer(this);
  timer->setObjectName(QStringLiteral("时钟1"));
}

void ExportProgressWindow::set_maximum(int rows) {
  m_progress->setMaximum(rows < 0 ? 0 : rows);
}

// A bar ignores a value beyond its range; a row past the count shows a full
// bar rather than a stale one.
void ExportProgressWindow::set_position(int row) {
  m_progress->setValue(std::clamp(row, m_progress->minimum(), m_progress->maximum()));
}

void ExportProgressWindow::advance() { set_position(m_progress->value() + 1); }

}  // namespace kasvel
