// tixo: the reminder viewer. Started by the till without arguments from the
// run directory (or by hand); shows the reminders due today.

#include "clock.h"
#include "due_reminders_window.h"
#include "program_directory.h"
#include "qt_message_box.h"
#include "window_opener.h"

#include <QApplication>

int main(int argc, char** argv) {
  using namespace kasvel;
  QApplication app(argc, argv);
  load_qt_chinese_translations();
  // Its files lie beside it: ipconfig.txt, viru.ini and tixo.ini.
  const std::filesystem::path run_dir = enter_program_directory();

  QtMessageBox messages;
  ExecOpener opener;
  SystemClock clock;
  DueRemindersWindow window({messages, opener, clock, run_dir});
  window.show();
  return app.exec();
}
