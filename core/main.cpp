// The main point-of-sale program.

#include "cashier_window.h"
#include "keyboard_hook.h"
#include "login_window.h"
#include "message_box.h"
#include "qt_message_box.h"
#include "run_directory.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// For headless runs (KASVEL_MESSAGE_BOX=stderr): boxes are printed instead of
// shown and answered "No" or "OK", so nothing waits for a click and nothing
// is done that a person would have had to agree to.
class StderrMessageBox : public kasvel::MessageBox {
 public:
  int ask(const std::string& text, const std::string& title, kasvel::Buttons buttons,
          kasvel::Icon) override {
    std::fprintf(stderr, "%s %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
    if (buttons == kasvel::Buttons::YesNo || buttons == kasvel::Buttons::YesNoCancel)
      return kasvel::answer::kNo;
    return kasvel::answer::kOk;
  }
};

}  // namespace

int main(int argc, char** argv) {
  kasvel::KasvelApplication app(argc, argv);
  kasvel::load_qt_chinese_translations();
  // Every file the program names lives beside the program file.
  QString dir = QCoreApplication::applicationDirPath();
  QDir::setCurrent(dir);
  kasvel::set_run_directory(dir.toStdString());

  StderrMessageBox stderr_box;
  if (const char* mode = std::getenv("KASVEL_MESSAGE_BOX"); mode && !std::strcmp(mode, "stderr"))
    kasvel::set_message_box(&stderr_box);

  kasvel::LoginWindow::set_cashier_window_factory([] { return new kasvel::CashierWindow(); });
  auto* login = new kasvel::LoginWindow();
  login->show();
  int code = app.exec();
  delete login;
  return code;
}
