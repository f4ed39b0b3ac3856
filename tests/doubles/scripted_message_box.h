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
  };

  // Answers handed out in order; when the script runs out, the first button
  // of the box is taken (OK, Yes, Abort or Retry).
  void script(std::initializer_list<int> answers) {
    m_answers.insert(m_answers.end(), answers);
  }

  int ask(const std::string& text, const std::string& title, Buttons buttons,
          Icon icon) override {
    shown.push_back({text, title, buttons, icon});
    if (on_ask) on_ask(shown.back());
    if (!m_answers.empty()) {
      int a = m_answers.front();
      m_answers.pop_front();
      return a;
    }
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
