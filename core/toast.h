#pragma once
// The toast: a short text shown in the middle of the screen for half a
// second, the program's usual way to confirm a save or reject an input
// without a message box to click away. Windows reach it as
// `services.toast`; the program's is a ScreenToast (toast_window.h), tests
// record the texts instead of waiting.

#include <string_view>

namespace kasvel {

class Toast {
 public:
  virtual ~Toast() = default;

  // Shows `text` in the usual look, `width` wide and 100 high, and returns
  // once it is hidden again. Clicks and keys wait meanwhile: a toast shown
  // inside a save must not let a second save start.
  void show(std::string_view text, int width = 300) { show_notice(text, width); }

 private:
  virtual void show_notice(std::string_view text, int width) = 0;
};

}  // namespace kasvel
