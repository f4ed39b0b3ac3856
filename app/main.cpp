// The main point-of-sale program.

#include "cashier_window.h"
#include "file_dialogs.h"
#include "keyboard_hook.h"
#include "login_window.h"
#include "payment_browser.h"
#include "please_wait_window.h"
#include "program_directory.h"
#include "program_login_needs.h"
#include "program_windows.h"
#include "qt_message_box.h"
#include "services.h"
#include "shop_settings.h"
#include "toast_window.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <unistd.h>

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

// A program that starts this one may ask to hear when the login window is on
// the screen (KASVEL_PAINTED_FD names a descriptor it holds open): one byte
// goes there once the window's first picture has been drawn and handed to
// the screen, which is what a person at the till waits for.
class FirstPaintReporter : public QObject {
 public:
  FirstPaintReporter(QWidget& window, int fd) : QObject(&window), m_fd(fd) {
    window.installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      // Posted: it runs after the paint and the flush to the screen.
      QTimer::singleShot(0, this, [this] {
        const char byte = 'p';
        if (::write(m_fd, &byte, 1) != 1) std::perror("KASVEL_PAINTED_FD");
        ::close(m_fd);
        deleteLater();
      });
    }
    return false;
  }

 private:
  int m_fd;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace kasvel;
  // The run directory, read before the application object: whether the
  // browser engine of the payment pages is set up depends on its settings.
  const std::filesystem::path run_dir = program_directory(argc > 0 ? argv[0] : nullptr);
  const bool payment_pages = web_payment_pages_used(ShopSettings(run_dir));
  if (payment_pages) prepare_web_payment_browser();
  KasvelApplication app(argc, argv);
  // Standard buttons and dialogs speak Chinese.
  load_qt_chinese_translations();
  // Every file the program names lives in the run directory; being its
  // current folder also tells the updater which run directory's till this
  // is.
  const QString dir = QString::fromStdString(run_dir.string());
  QDir::setCurrent(dir);

  QtMessageBox qt_box;
  StderrMessageBox stderr_box;
  const char* box_mode = std::getenv("KASVEL_MESSAGE_BOX");
  MessageBox& boxes =
      box_mode && !std::strcmp(box_mode, "stderr") ? static_cast<MessageBox&>(stderr_box) : qt_box;

  Session session;
  session.run_dir = dir.toStdString();
  Databases databases;
  ExecOpener opener;
  WindowRegistry windows(opener);
  CupsPrinter printer(opener, session.run_dir);
  SystemClock clock;
  SystemProcesses processes;
  DeviceSound sound;
  QtHttp http;
  SystemNetworkState network;
  QtFileDialogs files;
  ProgramStatus status;
  ScreenToast toast;
  ScreenWaitNotice please_wait;
  BoxesOverTheNotice messages(boxes, please_wait);
  KeyboardHook keyboard(&app);
  EspeakSpeech speech(sound);
  Services services{session, databases, messages, opener, windows, printer,
                    clock,   processes, sound,    http,   network, files,
                    status,  toast,     please_wait, keyboard, speech};
  register_program_windows(windows, services);
  register_web_payment_browser(windows, payment_pages);

  auto* login = new LoginWindow(services, program_login_needs());
  login->set_till_factory(
      [&services](LoginWindow& from) {
        return new CashierWindow(services, [&from] { from.close_program(); });
      });
  if (const char* fd = std::getenv("KASVEL_PAINTED_FD")) new FirstPaintReporter(*login, std::atoi(fd));
  login->show();
  int code = app.exec();
  delete login;
  return code;
}
