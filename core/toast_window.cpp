#include "toast_window.h"

#include "window_opener.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <iterator>

namespace kasvel {

// The shape box draws its own border line because a style sheet knows no
// dash-dot or dash-dot-dot border, and callers may ask for either.
class ToastShapeBox : public QFrame {
 public:
  explicit ToastShapeBox(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
  }

  Qt::PenStyle pen_style() const { return m_pen_style; }
  QColor colour() const { return m_colour; }
  void set_line(Qt::PenStyle style, const QColor& colour) {
    m_pen_style = style;
    m_colour = colour;
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QFrame::paintEvent(event);
    if (m_pen_style == Qt::NoPen) return;
    QPainter painter(this);
    painter.setPen(QPen(m_colour, 1, m_pen_style));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }

 private:
  Qt::PenStyle m_pen_style = Qt::SolidLine;
  QColor m_colour;
};

namespace {

constexpr int kDefaultWidth = 168;
constexpr int kDefaultHeight = 60;
constexpr int kLabelInset = 2;
// The toast sits a little above the middle, where the eye expects a notice
// rather than on the line where dialogs open.
constexpr int kRaiseAboveCentre = 20;
const QColor kDefaultColour(0x3C, 0x3C, 0x3C);

// Indexed by pen kind 0..5.
constexpr Qt::PenStyle kPenStyles[] = {Qt::NoPen,       Qt::SolidLine,
                                       Qt::DashLine,    Qt::DotLine,
                                       Qt::DashDotLine, Qt::DashDotDotLine};

int g_hold_ms = 500;
std::string g_last_text;

// 0 means "not given" to callers, so "no line" needs a code of its own: 6.
int pen_kind_for_border_style(int border_style) {
  if (border_style == 6) return 0;
  if (border_style >= 1 && border_style <= 5) return border_style;
  return 1;
}

QColor colour_from_rgb(int rgb) {
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

void set_palette_colour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  widget->setPalette(palette);
}

}  // namespace

ToastWindow::ToastWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus) {
  // The toast must not take the focus from the box the cashier types into.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_QuitOnClose, false);

  m_shape_box = new ToastShapeBox(this);
  m_shape_box->setObjectName(QStringLiteral("外形框1"));
  m_shape_box->set_line(Qt::SolidLine, kDefaultColour);

  m_label = new QLabel(this);
  m_label->setObjectName(QStringLiteral("标签1"));
  m_label->setAlignment(Qt::AlignCenter);
  // Wrapped inside a fixed label, a long text is cut at the label's edge
  // instead of growing the toast.
  m_label->setWordWrap(true);
  m_label->setAutoFillBackground(true);
  set_palette_colour(m_label, QPalette::Window, kDefaultColour);
  set_palette_colour(m_label, QPalette::WindowText, Qt::white);
  QFont font = m_label->font();
  font.setPointSize(12);
  m_label->setFont(font);

  set_toast_size(kDefaultWidth, kDefaultHeight);
}

void ToastWindow::set_border_style(int pen_kind) {
  if (pen_kind < 0 || pen_kind >= static_cast<int>(std::size(kPenStyles))) pen_kind = 1;
  m_shape_box->set_line(kPenStyles[pen_kind], m_shape_box->colour());
}

int ToastWindow::border_style() const {
  for (int kind = 0; kind < static_cast<int>(std::size(kPenStyles)); ++kind)
    if (kPenStyles[kind] == m_shape_box->pen_style()) return kind;
  return 1;
}

void ToastWindow::set_border_colour(const QColor& colour) {
  m_shape_box->set_line(m_shape_box->pen_style(), colour);
}

QColor ToastWindow::border_colour() const { return m_shape_box->colour(); }

void ToastWindow::set_toast_size(int width, int height) {
  resize(width, height);
  m_shape_box->setGeometry(0, 0, width, height);
  m_label->setGeometry(kLabelInset, kLabelInset, width - 2 * kLabelInset,
                       height - 2 * kLabelInset);
}

ToastWindow& toast_window() {
  static QPointer<ToastWindow> window;
  if (!window) window = new ToastWindow;
  return *window;
}

void show_toast(std::string_view text, int border_style, int colour, int text_colour,
                std::string_view font_name, int font_size, int width, int height) {
  QPointer<ToastWindow> window = &toast_window();
  KeepActiveWindow keep;
  QLabel* label = window->label();

  // Shown while fully transparent, so the changes below are not seen
  // half-done.
  window->setWindowOpacity(0.0);
  window->show();
  window->set_border_style(pen_kind_for_border_style(border_style));
  if (width > 0 && height > 0) window->set_toast_size(width, height);
  if (colour != 0) {
    window->set_border_colour(colour_from_rgb(colour));
    set_palette_colour(label, QPalette::Window, colour_from_rgb(colour));
  }
  if (text_colour != 0) set_palette_colour(label, QPalette::WindowText, colour_from_rgb(text_colour));
  if (!font_name.empty()) {
    QFont font = label->font();
    font.setFamily(QString::fromUtf8(font_name.data(), static_cast<qsizetype>(font_name.size())));
    // A font name without a size keeps the size the label has.
    if (font_size > 0) font.setPointSize(font_size);
    label->setFont(font);
  }
  label->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  g_last_text = std::string(text);

  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    const QRect area = screen->geometry();
    window->move(area.x() + (area.width() - window->width()) / 2,
                 area.y() + (area.height() - window->height()) / 2 - kRaiseAboveCentre);
  }

  // Paint and timers go on while the toast holds, but clicks and keys wait:
  // a toast shown inside a save must not let a second save start.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  if (!window) return;
  window->setWindowOpacity(1.0);
  if (g_hold_ms > 0) {
    QEventLoop hold;
    QTimer::singleShot(g_hold_ms, &hold, &QEventLoop::quit);
    hold.exec(QEventLoop::ExcludeUserInputEvents);
  }
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  if (window) window->hide();
}

void set_toast_hold_ms(int ms) { g_hold_ms = ms < 0 ? 0 : ms; }

std::string last_toast_text() { return g_last_text; }

}  // namespace kasvel
