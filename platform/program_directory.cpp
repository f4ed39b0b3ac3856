#include "program_directory.h"

#include "run_directory.h"

#include <QCoreApplication>
#include <QDir>

namespace kasvel {

std::filesystem::path enter_program_directory() {
  const QString dir = QCoreApplication::applicationDirPath();
  QDir::setCurrent(dir);
  set_run_directory(dir.toStdString());
  return run_directory();
}

}  // namespace kasvel
