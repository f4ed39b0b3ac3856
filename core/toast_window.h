#pragma once
// The toast's window, and the program's toast that shows it.

#include "toast.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <string>
#include <string_view>

class QLabel;

namespace kasvel {

class ToastShapeBox;

class ToastWindow : public QWidget {
 public:
  explicit ToastWindow(QWidget* parent = nullptr);

  // Pen kinds of the shape box's border line: 0 none, 1 solid, 2 dashed,
  // 3 dotted, 4 dash-dot, 5 dash-dot-dot.
  void set_border_style(int pen_kind);
  int border_style() const;
  void set_border_colour(const QColor& colour);
  QColor border_colour() const;

  // Sizes the window and keeps the shape box over all of it and the label
  // 2 px inside the box on every side.
  void set_toast_size(int width, int height);

  QLabel* label() const { return m_label; }

 private:
  ToastShapeBox* m_shape_box;
  QLabel* m_label;
};

// The program's toast: one ToastWindow, made hidden on first use and gone
// with this object.
class ScreenToast : public Toast {
 public:
  // `hold_ms`: how long a toast stays on screen.
  explicit ScreenToast(int hold_ms = 500) : m_hold_ms(hold_ms < 0 ? 0 : hold_ms) {}
  ~ScreenToast() override;
  ScreenToast(const ScreenToast&) = delete;
  ScreenToast& operator=(const ScreenToast&) = delete;

  ToastWindow& window();

  // Shows `text` in the toast window, holds it, and returns after hiding it
  // again. Every argument after the text is optional, 0 or empty meaning
  // "not given"; what a call changes (border, colours, font, size) stays for
  // the following toasts. Colours are 0xRRGGBB. The size changes only when
  // both width and height are given.
  void show_styled(std::string_view text, int border_style = 0, int colour = 0,
                   int text_colour = 0, std::string_view font_name = {}, int font_size = 0,
                   int width = 0, int height = 0);

 private:
  void show_notice(std::string_view text, int width) override {
    show_styled(text, 0, 0, 0, {}, 0, width, 100);
  }

  int m_hold_ms;
  QPointer<ToastWindow> m_window;
};

}  // namespace kasvel
