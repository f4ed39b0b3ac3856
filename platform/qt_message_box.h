#pragma once

#include "message_box.h"

namespace kasvel {

// Message boxes over QMessageBox, modal to the whole program.
class QtMessageBox : public MessageBox {
 public:
  int ask(const std::string& text, const std::string& title, Buttons buttons,
          Icon icon) override;
};

}  // namespace kasvel
