// The floor of the start-up bench: a Qt program that shows one frameless
// window of the login window's size and nothing else, and says when its
// first picture is on the screen (KASVEL_PAINTED_FD, as the program does).
// Built twice more, to show where the program's start goes beyond it: once
// linked with the program's libraries (KASVEL_BARE_LINKED), once with one
// line of the login window's Chinese text on it (KASVEL_BARE_TEXT).

#include <QApplication>
#include <QTimer>
#include <QWidget>

#ifdef KASVEL_BARE_TEXT
#include <QLabel>
#endif
#ifdef KASVEL_BARE_LINKED
#include "program_windows.h"
#endif

#include <cstdlib>

#include <unistd.h>

namespace {

class BareWindow : public QWidget {
 public:
  BareWindow() {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(550, 400);
#ifdef KASVEL_BARE_TEXT
    auto* label = new QLabel("登陆账号", this);
    label->setGeometry(110, 160, 80, 32);
#endif
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QWidget::paintEvent(event);
    if (m_told) return;
    m_told = true;
    QTimer::singleShot(0, this, [] {
      if (const char* fd = std::getenv("KASVEL_PAINTED_FD")) {
        const char byte = 'p';
        [[maybe_unused]] const auto written = ::write(std::atoi(fd), &byte, 1);
      }
    });
  }

 private:
  bool m_told = false;
};

}  // namespace

int main(int argc, char** argv) {
#ifdef KASVEL_BARE_LINKED
  // Used, so that no linker drops the libraries; never called.
  [[maybe_unused]] auto* volatile keep = &kasvel::register_program_windows;
#endif
  QApplication app(argc, argv);
  BareWindow window;
  window.show();
  return app.exec();
}
