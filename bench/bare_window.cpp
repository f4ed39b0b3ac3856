// The floor of the start-up bench: a Qt program that shows one frameless
// window of the login window's size and nothing else, and says when its
// first picture is on the screen (KASVEL_PAINTED_FD, as the program does).

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

#include <unistd.h>

namespace {

class BareWindow : public QWidget {
 public:
  BareWindow() {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(550, 400);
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
  QApplication app(argc, argv);
  BareWindow window;
  window.show();
  return app.exec();
}
