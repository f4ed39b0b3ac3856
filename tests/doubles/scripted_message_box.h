#pragma once
// A message box that answers from a script and records what it was asked.

#include "message_box.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace kasvel::test {

class ScriptedMessageBox : public MessageBox {
 public:
  struct Shown {
    std::string text;
    std::string title;
    Buttons buttons;
    Icon icon;
    int default_answer;  // the answer of the button Enter takes
  };

  // Answers handed out in order; when the script runs out, the default
  // button is taken, as Enter would (the first one, OK, Yes, Abort or Retry,
  // unless the box named another).
  void script(std::initializer_list<int> answers) {
    m_answers.insert(m_answers.end(), answers);
  }

  int ask(const std::string& text, const std::string& title, Buttons buttons,
          Icon icon) override {
    return ask_with_default(text, title, buttons, icon, first_answer(buttons));
  }

  int ask_with_default(const std::string& text, const std::string& title, Buttons buttons,
                       Icon icon, int default_answer) override {
    shown.push_back({text, title, buttons, icon, default_answer});
    if (on_ask) on_ask(shown.back());
    if (!m_answers.empty()) {
      int a = m_answers.front();
      m_answers.pop_front();
      return a;
    }
    return default_answer;
  }

  static int first_answer(Buttons buttons) {
    switch (buttons) {
      case Buttons::YesNo:
      case Buttons::YesNoCancel: return answer::kYes;
      case Buttons::AbortRetryIgnore: return answer::kAbort;
      case Buttons::RetryCancel: return answer::kRetry;
      default: return answer::kOk;
    }
  }

  std::string last_text() const { return shown.empty() ? "" : shown.back().text; }

  std::vector<Shown> shown;
  // Runs while a box is "open", before it answers.
  std::function<void(const Shown&)> on_ask;

 private:
  std::deque<int> m_answers;
};

}  // namespace kasvel::test
