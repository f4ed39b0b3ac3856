#pragma once
// File dialogs that answer from a script and record what they were asked.
// While a dialog is asked a plain modal window stands in for it, as the
// real dialog is a window of the program that comes up and goes.

#include "file_dialogs.h"
#include "window_opener.h"

#include <QDialog>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace kasvel::test {

class ScriptedFileDialogs : public FileDialogs {
 public:
  struct Asked {
    bool save = false;
    std::string caption;
    std::string suggested;
    std::string filter;
  };

  // Answers handed out in order ("" is a cancelled dialog); when the script
  // runs out the dialog is cancelled.
  std::deque<std::string> answers;
  std::vector<Asked> asked;
  // Runs while the dialog's window is up, before it answers.
  std::function<void(const Asked&)> on_ask;

  std::string open_file_name(QWidget* parent, const std::string& caption,
                             const std::string& filter) override {
    return answer(parent, {false, caption, {}, filter});
  }
  std::string save_file_name(QWidget* parent, const std::string& caption,
                             const std::string& suggested, const std::string& filter) override {
    return answer(parent, {true, caption, suggested, filter});
  }

 private:
  std::string answer(QWidget* parent, Asked question) {
    asked.push_back(std::move(question));
    // The keyboard goes back to where it was, as after the real dialog.
    const KeepActiveWindow keep;
    QDialog window(parent);
    window.setObjectName("QFileDialog");
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    if (on_ask) on_ask(asked.back());
    window.hide();
    return next();
  }

  std::string next() {
    if (answers.empty()) return {};
    std::string a = answers.front();
    answers.pop_front();
    return a;
  }
};

}  // namespace kasvel::test
