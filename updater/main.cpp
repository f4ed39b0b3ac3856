// renewo: the online updater of the till program. Started by the till
// without arguments from the run directory it serves.

#include "http.h"
#include "processes.h"
#include "program_directory.h"
#include "qt_message_box.h"
#include "updater_window.h"

#include <QApplication>
#include <QNetworkProxyFactory>
#include <QTimer>

int main(int argc, char** argv) {
  using namespace kasvel;
  QApplication app(argc, argv);
  load_qt_chinese_translations();
  // The updater works only on the folder it lies in: the till's run
  // directory, with its viru.ini and the files it replaces.
  const std::filesystem::path run_dir = enter_program_directory();
  // The shop's configured proxy, if any, as the desktop would use it.
  QNetworkProxyFactory::setUseSystemConfiguration(true);

  QtMessageBox messages;
  SystemProcesses processes;
  QtHttp http;
  UpdaterWindow window({messages, processes, http}, run_dir);
  window.show();
  // After the window is on the screen, so that its "fetching" caption is
  // seen while the pages load.
  QTimer::singleShot(0, &window, &UpdaterWindow::load_update_info);
  return app.exec();
}
