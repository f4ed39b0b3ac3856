/*
 * Finds the run directory from the start command, or from the running program file when the
 * command names no folder, and makes it the current directory.
 */
#include "program_directory.h"

#include <QCoreApplication>
#include <QDir>

#include <string_view>

namespace kasvel {

std::filesystem::path program_directory(const char* argv0) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (argv0 && std::string_view(argv0).find('/') != std::string_view::npos) {
    // Normalised but not resolved, so a link keeps its own folder: ./till started in /opt/a gives
    // /opt/a/till and so /opt/a.
    const fs::path started = fs::absolute(fs::path(argv0), ec).lexically_normal();
    if (!ec && !started.parent_path().empty()) return started.parent_path();
  }
  const fs::path file = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : file.parent_path();
}

std::filesystem::path enter_program_directory() {
  const QStringList arguments = QCoreApplication::arguments();
  const std::filesystem::path dir =
      program_directory(arguments.isEmpty() ? nullptr : arguments.first().toLocal8Bit().constData());
  QDir::setCurrent(QString::fromStdString(dir.string()));
  return dir;
}

}  // namespace kasvel
