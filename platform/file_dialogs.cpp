#include "file_dialogs.h"

#include <QFileDialog>

namespace kasvel {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

std::string QtFileDialogs::open_file_name(QWidget* parent, const std::string& caption,
                                          const std::string& filter) {
  return QFileDialog::getOpenFileName(parent, qs(caption), {}, qs(filter)).toStdString();
}

std::string QtFileDialogs::save_file_name(QWidget* parent, const std::string& caption,
                                          const std::string& suggested,
                                          const std::string& filter) {
  return QFileDialog::getSaveFileName(parent, qs(caption), qs(suggested), qs(filter)).toStdString();
}

}  // namespace kasvel
