#pragma once
// Message boxes: a question or notice with a title, a set of buttons and an
// icon; the answer is the number of the button pressed.

#include <string>

namespace kasvel {

namespace answer {
inline constexpr int kOk = 0;
inline constexpr int kCancel = 1;
inline constexpr int kAbort = 2;
inline constexpr int kRetry = 3;
inline constexpr int kIgnore = 4;
inline constexpr int kYes = 5;
inline constexpr int kNo = 6;
}  // namespace answer

enum class Buttons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class Icon { None, Error, Question, Warning, Information };

// A box shown without a title of its own is titled this.
inline constexpr const char* kDefaultMessageTitle = "信息：";

class MessageBox {
 public:
  virtual ~MessageBox() = default;
  // Shows the box and waits for the answer (0-6, see `answer`).
  virtual int ask(const std::string& text, const std::string& title,
                  Buttons buttons, Icon icon) = 0;

  // A notice with an OK button.
  void tell(const std::string& text, const std::string& title = kDefaultMessageTitle,
            Icon icon = Icon::None) {
    ask(text, title, Buttons::Ok, icon);
  }
};

}  // namespace kasvel
