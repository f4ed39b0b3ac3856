// The main point-of-sale program.

#include "cashier_window.h"
#include "file_dialogs.h"
#include "keyboard_hook.h"
#include "login_window.h"
#include "program_windows.h"
#include "qt_message_box.h"
#include "services.h"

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
  using namespace kasvel;
  KasvelApplication app(argc, argv);
  // Standard buttons and dialogs speak Chinese.
  load_qt_chinese_translations();
  // Every file the program names lives beside the program file.
  QString dir = QCoreApplication::applicationDirPath();
  QDir::setCurrent(dir);

  QtMessageBox qt_box;
  StderrMessageBox stderr_box;
  const char* box_mode = std::getenv("KASVEL_MESSAGE_BOX");
  MessageBox& messages =
      box_mode && !std::strcmp(box_mode, "stderr") ? static_cast<MessageBox&>(stderr_box) : qt_box;

  Session session;
  session.run_dir = dir.toStdString();
  Databases databases;
  ExecOpener opener;
  WindowRegistry windows(opener);
  CupsPrinter printer(opener, session.run_dir);
  SystemClock clock;
  SystemProcesses processes;
  PlayerSound sound;
  QtHttp http;
  SystemNetworkState network;
  QtFileDialogs files;
  ProgramStatus status;
  EspeakSpeech speech(sound);
  Services services{session, databases, messages, opener,  windows, printer,
                    clock,   processes, sound,    http,    network, files, status,
                    speech};
  register_program_windows(windows, services);

  auto* login = new LoginWindow(services);
  login->set_till_factory(
      [&services](LoginWindow& from) {
        return new CashierWindow(services, [&from] { from.close_program(); });
      });
  login->show();
  int code = app.exec();
  delete login;
  return code;
}
