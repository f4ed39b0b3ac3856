#pragma once

#include "message_box.h"

namespace kasvel {

// Message boxes over QMessageBox, modal to the whole program.
class QtMessageBox : public MessageBox {
 public:
  int ask(const std::string& text, const std::string& title, Buttons buttons,
          Icon icon) override;
  int ask_with_default(const std::string& text, const std::string& title, Buttons buttons,
                       Icon icon, int default_answer) override;
};

// Loads Qt's own Chinese texts (Debian's qt6-translations-l10n), so the
// buttons of message boxes and the standard dialogs say 是/否/确定/取消
// instead of Yes/No/OK/Cancel. Needs the application object; false when
// the translations are not installed (the texts then stay English).
bool load_qt_chinese_translations();

}  // namespace kasvel
