#pragma once
// File dialogs that answer from a script and record what they were asked.

#include "file_dialogs.h"

#include <deque>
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

  std::string open_file_name(QWidget*, const std::string& caption,
                             const std::string& filter) override {
    asked.push_back({false, caption, {}, filter});
    return next();
  }
  std::string save_file_name(QWidget*, const std::string& caption, const std::string& suggested,
                             const std::string& filter) override {
    asked.push_back({true, caption, suggested, filter});
    return next();
  }

 private:
  std::string next() {
    if (answers.empty()) return {};
    std::string a = answers.front();
    answers.pop_front();
    return a;
  }
};

}  // namespace kasvel::test
