#pragma once
// A window opener that never blocks: it records the object name of each
// window opened modally and runs an optional step on it (fill boxes, click
// buttons) while the window is "open".

#include "first_read.h"
#include "window_opener.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

namespace kasvel::test {

class RecordingOpener : public WindowOpener {
 public:
  int open_modal(QDialog& window) override {
    opened.push_back(window.objectName().toStdString());
    // Modal while "open", as exec would make it.
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    // The window's event loop would run its first read now.
    run_first_reads(window);
    if (on_open) on_open(window);
    window.hide();
    return window.result();
  }

  std::vector<std::string> opened;
  // Runs while the window is shown, before open_modal returns.
  std::function<void(QDialog&)> on_open;
};

}  // namespace kasvel::test
