#pragma once
// The notices without windows: the toast records its texts and widths and
// returns at once; the please-wait notice records how often it came up.

#include "please_wait.h"
#include "toast.h"

#include <string>
#include <vector>

namespace kasvel::test {

class RecordingToast : public Toast {
 public:
  // The text of the last toast, "" before the first.
  std::string last_text() const { return texts.empty() ? std::string() : texts.back(); }

  // The width the last toast was asked for, 0 before the first.
  int last_width() const { return widths.empty() ? 0 : widths.back(); }

  std::vector<std::string> texts;
  std::vector<int> widths;

 private:
  void show_notice(std::string_view text, int width) override {
    texts.emplace_back(text);
    widths.push_back(width);
  }
};

class RecordingWaitNotice : public WaitNotice {
 public:
  int delay_ms() const override { return delay; }
  bool shown() const override { return visible; }
  void show() override {
    visible = true;
    ++shows;
  }
  void hide() override { visible = false; }
  void show_progress(const std::string& text) override { progress.push_back(text); }

  int delay = 250;  // as the program has it
  bool visible = false;
  int shows = 0;
  std::vector<std::string> progress;  // each text shown, "" when it went back
};

}  // namespace kasvel::test
