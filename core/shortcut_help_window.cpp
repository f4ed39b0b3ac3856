/*
 * Shows the till's hot keys in a frameless, fixed-size dialog whose frame, title strip, close
 * button and text are placed by hand and styled by object name. With no system frame, the window
 * moves itself: a left press inside the title strip keeps the grab point, and later moves with the
 * button held drag the window by it. Any other press clears the grab, so dragging elsewhere does
 * nothing.
 */
#include "shortcut_help_window.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace kasvel {
namespace {

constexpr const char* kHotKeys =
    "通用关闭子窗口快捷键：ESC\n\n"
    "快速切换条码输入：Ctrl+数字键1\n\n"
    "快速切换拼音码输入：Ctrl+数字键2\n\n"
    "快速切换商品模糊查询：Ctrl+数字键3\n\n"
    "快速删除收银商品：选中单一商品按一次Delete即可删除，框选多条商品可多次按下Delete删除\n\n"
    "会员卡输入：F2\n\n"
    "获取扫码区焦点：F3\n\n"
    "获取无码收银焦点：F4\n\n"
    "快速收银：F12\n\n"
    "批量打折：F8\n\n"
    "商品快速挂单：F6";

// The selectors match the object names set in the constructor, so renaming a widget there drops
// its style.
constexpr const char* kHelpStyle = R"(
#窗口EX1 { background: #f5f8fc; border: 1px solid #2b6cb0; }
#标题 { background: #2b6cb0; color: #ffffff; font-size: 13px; padding-left: 10px; }
#关闭 { background: transparent; color: #ffffff; border: none; font-size: 16px; }
#关闭:hover { background: #e04343; }
#标签EX1 { color: #1f4e79; font-size: 12px; }
)";

// Shared by the layout and the drag test: only presses with y below 28 start a move.
constexpr int kTitleHeight = 28;

}  // namespace

ShortcutHelpWindow::ShortcutHelpWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("ShortcutHelpWindow");
  setWindowTitle("快捷键帮助");
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  setFixedSize(484, 365);
  setStyleSheet(kHelpStyle);
  auto* frame = new QFrame(this);
  frame->setObjectName("窗口EX1");
  frame->setGeometry(0, 0, 484, 365);
  auto* title = new QLabel("快捷键帮助", frame);
  title->setObjectName("标题");
  title->setGeometry(0, 0, 484, kTitleHeight);
  // Mouse presses on the strip reach the window, which moves itself.
  title->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* close_button = new QPushButton("×", frame);
  close_button->setObjectName("关闭");
  // Sits at the right end of the strip, from x 448 to 484.
  close_button->setGeometry(484 - 36, 0, 36, kTitleHeight);
  close_button->setCursor(Qt::PointingHandCursor);
  connect(close_button, &QPushButton::clicked, this, &QDialog::close);
  auto* keys = new QLabel(kHotKeys, frame);
  keys->setObjectName("标签EX1");
  keys->setGeometry(24, 32, 440, 320);
  keys->setWordWrap(true);
  keys->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void ShortcutHelpWindow::mousePressEvent(QMouseEvent* event) {
  // A press at y 10 keeps the grab; one at y 40 stores (-1, -1), which the move handler reads as
  // no grab.
  if (event->button() == Qt::LeftButton && event->position().y() < kTitleHeight)
    m_grab = event->position().toPoint();
  else
    m_grab = QPoint(-1, -1);
  QDialog::mousePressEvent(event);
}

void ShortcutHelpWindow::mouseMoveEvent(QMouseEvent* event) {
  // Keeps the grabbed point under the cursor: the new top-left is the global cursor minus the
  // grab.
  if ((event->buttons() & Qt::LeftButton) && m_grab.x() >= 0)
    move(event->globalPosition().toPoint() - m_grab);
  QDialog::mouseMoveEvent(event);
}

}  // namespace kasvel
