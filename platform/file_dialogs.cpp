#include "file_dialogs.h"

#include "qt_text.h"
#include "window_opener.h"

#include <QFileDialog>

namespace kasvel {
namespace {

// The dialog runs through the program's own modal loop, so that the window
// it was opened from gets the keyboard back when it closes (the static
// QFileDialog functions leave that to a window manager).
std::string run_file_dialog(QWidget* parent, const std::string& caption,
                            const std::string& suggested, const std::string& filter,
                            QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent, qs(caption), qs(suggested), qs(filter));
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
  if (exec_and_return_focus(dialog) != QDialog::Accepted) return {};
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? std::string() : files.front().toStdString();
}

}  // namespace

std::string QtFileDialogs::open_file_name(QWidget* parent, const std::string& caption,
                                          const std::string& filter) {
  return run_file_dialog(parent, caption, {}, filter, QFileDialog::AcceptOpen);
}

std::string QtFileDialogs::save_file_name(QWidget* parent, const std::string& caption,
                                          const std::string& suggested,
                                          const std::string& filter) {
  return run_file_dialog(parent, caption, suggested, filter, QFileDialog::AcceptSave);
}

}  // namespace kasvel
