// The till's hot keys: one dispatch for every key press of the program.

#include "cashier_window.h"
#include "run_directory.h"
#include "text_box.h"
#include "keyword_search_window.h"
#include "till_window_names.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QScreen>

namespace kasvel {

void CashierWindow::install_hotkeys() {
  m_services.keyboard.install([this](int modifier, int key) { dispatch_hotkey(modifier, key); });
}

bool CashierWindow::sale_keys_allowed() const {
  // Keys that change the sale act only on the till itself: a Delete typed
  // into the payment window's amount box must not remove a cart line after
  // the amount due was fixed.
  return isActiveWindow() && QApplication::activeModalWidget() == nullptr;
}

void CashierWindow::dispatch_hotkey(int modifier, int key) {
  const bool ctrl = modifier == 17;
  // Selecting by hot key does not run the list's own handler.
  if (ctrl && key == 49) m_entry_mode->setCurrentIndex(0);
  if (ctrl && key == 50) m_entry_mode->setCurrentIndex(1);
  if (ctrl && key == 51 && sale_keys_allowed()) {
    m_entry_mode->setCurrentIndex(2);
    if (m_entry_mode->currentText() == "关键字") {
      KeywordSearchWindow search(*this);
      m_services.opener.open_modal(search);
    }
  }
  if (key == 46 && sale_keys_allowed()) delete_cart_line();
  if (key == 122) m_card->setFocus();
  if (key == 114) m_barcode->setFocus();
  if (key == 115) m_no_code_amount->setFocus();
  if (key == 116) {
    if (m_card->text().isEmpty())
      m_barcode->setFocus();
    else
      show_member_on_cashier();
  }
  if (key == 113 && sale_keys_allowed()) open_window(till_windows::kMemberServiceWindow);
  if (key == 123 && sale_keys_allowed()) settle_by_key();
  if (key == 117 && sale_keys_allowed()) hold_cart();
  if (key == 119 && sale_keys_allowed()) open_uniform_discount();
  if (key == 121) take_screenshot();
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
