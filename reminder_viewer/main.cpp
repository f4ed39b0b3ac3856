// tixo: the reminder viewer. Started by the till without arguments from the
// run directory (or by hand); shows the reminders due today.

#include "clock.h"
#include "due_reminders_window.h"
#include "qt_message_box.h"
#include "run_directory.h"
#include "window_opener.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv) {
  using namespace kasvel;
  QApplication app(argc, argv);
  load_qt_chinese_translations();
  // Its files lie beside it: ipconfig.txt, viru.ini and tixo.ini.
  const QString dir = QCoreApplication::applicationDirPath();
  QDir::setCurrent(dir);
  set_run_directory(dir.toStdString());

  QtMessageBox messages;
  ExecOpener opener;
  SystemClock clock;
  DueRemindersWindow window({messages, opener, clock, run_directory()});
  window.show();
  return app.exec();
}
