#pragma once
// The toast: a short text shown in the middle of the screen for half a
// second, the program's usual way to confirm a save or reject an input
// without a message box to click away.

#include <QColor>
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

// The program's one toast window, created hidden on first use. Whoever owns
// the program's windows may delete it; the next use then makes a new one.
ToastWindow& toast_window();

// Shows `text` in the toast window, holds it, and returns after hiding it
// again. Every argument after the text is optional, 0 or empty meaning "not
// given"; what a call changes (border, colours, font, size) stays for the
// following toasts. Colours are 0xRRGGBB. The size changes only when both
// width and height are given.
void show_toast(std::string_view text, int border_style = 0, int colour = 0,
                int text_colour = 0, std::string_view font_name = {},
                int font_size = 0, int width = 0, int height = 0);

// The program's plain notice: `text` in the usual look, `width` wide and 100
// high.
inline void show_notice(std::string_view text, int width = 300) {
  show_toast(text, 0, 0, 0, {}, 0, width, 100);
}

// How long a toast stays on screen, 500 ms unless changed; tests set 0 so
// that they do not wait.
void set_toast_hold_ms(int ms);

// The text of the last toast shown (UTF-8), "" before the first.
std::string last_toast_text();

}  // namespace kasvel
