#include "program_directory.h"

#include <QCoreApplication>
#include <QDir>

namespace kasvel {

std::filesystem::path enter_program_directory() {
  const QString dir = QCoreApplication::applicationDirPath();
  QDir::setCurrent(dir);
  return dir.toStdString();
}

}  // namespace kasvel
