#include "shortcut_help_window.h"

#include <QFrame>
#include <QLabel>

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

constexpr const char* kStyle = R"(
#窗口EX1 { background: #f5f8fc; border: 1px solid #9db7d3; }
#标签EX1 { color: #1f4e79; font-size: 12px; }
)";

}  // namespace

ShortcutHelpWindow::ShortcutHelpWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("ShortcutHelpWindow");
  setWindowTitle("快捷键帮助");
  setFixedSize(484, 365);
  setStyleSheet(kStyle);
  // The skinned frame fills the window; the window's own buttons close it.
  auto* frame = new QFrame(this);
  frame->setObjectName("窗口EX1");
  frame->setGeometry(0, 0, 484, 365);
  auto* keys = new QLabel(kHotKeys, frame);
  keys->setObjectName("标签EX1");
  keys->setGeometry(24, 32, 440, 320);
  keys->setWordWrap(true);
  keys->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

}  // namespace kasvel
