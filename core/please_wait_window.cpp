#include "please_wait_window.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <numbers>

namespace kasvel {
namespace {

constexpr int kWaitWidth = 207;
constexpr int kWaitHeight = 36;
constexpr int kPictureSide = 45;
const QString kWaitText = QStringLiteral("数据正在传输请稍后...");

// A turning ring of dots. The window thread is busy during the long work, so
// the ring moves only when the work lets messages through; a frozen ring
// tells the cashier as much as a moving one that the program is working.
class Spinner : public QWidget {
 public:
  explicit Spinner(QWidget* parent) : QWidget(parent) {
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { advance(); });
    timer->start(100);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // The ring stays inside the 36 px high window although the picture box
    // is taller.
    constexpr double kRingRadius = 10.0;
    constexpr double kDotRadius = 2.5;
    for (int i = 0; i < kDots; ++i) {
      const double angle = 2 * std::numbers::pi * i / kDots;
      const int age = (m_step - i + kDots) % kDots;
      painter.setBrush(QColor(0x2F, 0x6F, 0xB5, 255 - age * 200 / kDots));
      painter.drawEllipse(centre + QPointF(kRingRadius * std::sin(angle),
                                           -kRingRadius * std::cos(angle)),
                          kDotRadius, kDotRadius);
    }
  }

 private:
  static constexpr int kDots = 8;

  void advance() {
    m_step = (m_step + 1) % kDots;
    update();
  }

  int m_step = 0;
};

}  // namespace

PleaseWaitWindow::PleaseWaitWindow()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  // The notice must not take the focus: when it goes, the cashier goes on
  // typing where the focus was.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_QuitOnClose, false);
  setFixedSize(kWaitWidth, kWaitHeight);

  auto* frame = new QFrame(this);
  frame->setObjectName(QStringLiteral("窗口EX1"));
  frame->setGeometry(0, 0, kWaitWidth, kWaitHeight);
  frame->setStyleSheet(QStringLiteral(
      "QFrame { background: #F4F7FB; border: 1px solid #7A8FA6; border-radius: 3px; }"));

  auto* picture = new Spinner(this);
  picture->setObjectName(QStringLiteral("图片框EX1"));
  picture->setGeometry(0, (kWaitHeight - kPictureSide) / 2, kPictureSide, kPictureSide);

  m_label = new QLabel(kWaitText, this);
  m_label->setObjectName(QStringLiteral("标签EX1"));
  m_label->setGeometry(kPictureSide, 0, kWaitWidth - kPictureSide - 4, kWaitHeight);
  m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.x() + (area.width() - kWaitWidth) / 2, area.y() + (area.height() - kWaitHeight) / 2);
  }
}

ScreenWaitNotice::~ScreenWaitNotice() {
  m_keep.reset();
  delete m_window.data();
}

PleaseWaitWindow& ScreenWaitNotice::window() {
  if (!m_window) m_window = new PleaseWaitWindow;
  return *m_window;
}

bool ScreenWaitNotice::shown() const { return m_window && m_window->isVisible(); }

void ScreenWaitNotice::show() {
  if (shown()) return;
  m_keep = std::make_unique<KeepActiveWindow>();
  window().show();
  // Over the windows opened since it was last up: without a window manager
  // nothing keeps a window on top, and a window shown again keeps its old
  // place in the stack.
  window().raise();
}

void ScreenWaitNotice::hide() {
  if (m_window) m_window->hide();
  show_progress({});
  m_keep.reset();
}

void ScreenWaitNotice::show_progress(const std::string& text) {
  if (m_window) m_window->show_text(QString::fromStdString(text));
}

void PleaseWaitWindow::show_text(const QString& text) {
  const QString& wanted = text.isEmpty() ? kWaitText : text;
  if (m_label->text() != wanted) m_label->setText(wanted);
}

}  // namespace kasvel
