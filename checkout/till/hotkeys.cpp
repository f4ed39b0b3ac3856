// The till's hot keys: one dispatch for every key press of the program.

#include "cashier_window.h"
#include "keyboard_hook.h"
#include "run_directory.h"
#include "text_box.h"
#include "till_window_names.h"

#include <QApplication>
#include <QBuffer>
#include <QScreen>

namespace kasvel {
namespace {

namespace vk = virtual_key;

// With Ctrl, the main keyboard's digits choose the entry mode.
constexpr int kBarcodeModeKey = vk::digit(1);
constexpr int kPinyinModeKey = vk::digit(2);
constexpr int kKeywordModeKey = vk::digit(3);
// The keys of the till's own steps.
constexpr int kDeleteLineKey = vk::kDelete;
constexpr int kMemberWindowKey = vk::function_key(2);
constexpr int kBarcodeBoxKey = vk::function_key(3);
constexpr int kNoCodeAmountKey = vk::function_key(4);
constexpr int kShowMemberKey = vk::function_key(5);
constexpr int kHoldCartKey = vk::function_key(6);
constexpr int kUniformDiscountKey = vk::function_key(8);
constexpr int kScreenshotKey = vk::function_key(10);
constexpr int kCardBoxKey = vk::function_key(11);
constexpr int kSettleKey = vk::function_key(12);

}  // namespace

void CashierWindow::install_hotkeys() {
  m_services.keyboard.install([this](int modifier, int key) { dispatch_hotkey(modifier, key); });
}

bool CashierWindow::sale_keys_allowed() {
  // Keys that change the sale act only on the till itself: a Delete typed
  // into the payment window's amount box must not remove a cart line after
  // the amount due was fixed. Nor while the till is locked offline, as the
  // controls they stand for are.
  return isActiveWindow() && QApplication::activeModalWidget() == nullptr && !locked_offline();
}

void CashierWindow::dispatch_hotkey(int modifier, int key) {
  const bool ctrl = modifier == vk::kControl;
  // Selecting by hot key does not run the list's own handler.
  if (ctrl && key == kBarcodeModeKey) select_entry_mode(EntryMode::Barcode);
  if (ctrl && key == kPinyinModeKey) select_entry_mode(EntryMode::Pinyin);
  if (ctrl && key == kKeywordModeKey && sale_keys_allowed()) {
    select_entry_mode(EntryMode::Keyword);
    open_keyword_search();
  }
  if (key == kDeleteLineKey && sale_keys_allowed()) delete_cart_line();
  if (key == kCardBoxKey) m_card->setFocus();
  if (key == kBarcodeBoxKey) m_barcode->setFocus();
  if (key == kNoCodeAmountKey) m_no_code_amount->setFocus();
  if (key == kShowMemberKey) {
    if (m_card->text().isEmpty())
      m_barcode->setFocus();
    else
      show_member_on_cashier();
  }
  if (key == kMemberWindowKey && sale_keys_allowed())
    open_window(till_windows::kMemberServiceWindow);
  if (key == kSettleKey && sale_keys_allowed()) settle_by_key();
  if (key == kHoldCartKey && sale_keys_allowed()) hold_cart();
  if (key == kUniformDiscountKey && sale_keys_allowed()) open_uniform_discount();
  if (key == kScreenshotKey) take_screenshot();
}

void CashierWindow::settle_by_key() {
  if (m_sale.empty()) return;
  open_window(till_windows::kPaymentWindow);
}

void CashierWindow::take_screenshot() {
  QScreen* s = screen();
  QPixmap shot = s ? s->grabWindow(winId()) : QPixmap();
  if (shot.isNull()) shot = grab();
  if (s) shot = shot.scaled(s->size(), Qt::IgnoreAspectRatio);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The file keeps its old name; what it holds is a BMP picture.
  if (shot.isNull() || !shot.toImage().save(&buffer, "BMP") ||
      !write_file_atomically(m_services.session.file("pmkz.jpg"), bytes.toStdString(), 0644)) {
    m_services.toast.show("快照失败，无法写入图像文件");
    return;
  }
  m_services.toast.show("快照成功，图像文件在安装目录下");
}

}  // namespace kasvel
