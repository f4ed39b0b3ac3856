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

// The title of the shop's notices and questions.
inline constexpr const char* kNoticeTitle = "温馨提示：";

enum class Buttons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class Icon { None, Error, Question, Warning, Information };

// A box shown without a title of its own is titled this.
inline constexpr const char* kDefaultMessageTitle = "信息：";

class MessageBox {
 public:
  virtual ~MessageBox() = default;
  // Shows the box and waits for the answer (0-6, see `answer`). The first
  // button is the default one, taken by Enter.
  virtual int ask(const std::string& text, const std::string& title,
                  Buttons buttons, Icon icon) = 0;
  // The same with `default_answer` (one of the box's buttons, see `answer`)
  // as the button Enter takes: a question whose Yes cannot be undone makes
  // No its default. A box that has no such notion asks as above.
  virtual int ask_with_default(const std::string& text, const std::string& title,
                               Buttons buttons, Icon icon, int default_answer) {
    return ask(text, title, buttons, icon);
  }

  // A notice with an OK button.
  void tell(const std::string& text, const std::string& title = kDefaultMessageTitle,
            Icon icon = Icon::None) {
    ask(text, title, Buttons::Ok, icon);
  }
};

}  // namespace kasvel
