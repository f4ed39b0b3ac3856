#pragma once
// Controls the payment windows share: buttons that never take the focus,
// named labels and boxes, and the on-screen keypad that types into the box
// the cashier is in.

#include <QRect>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QWidget;

namespace kasvel {

class TextBox;

// A button that never takes the focus: the keypad and the discounts work on
// the box the cashier is typing into.
QPushButton* make_till_button(const QString& name, const QString& caption, QWidget* parent,
                              const QRect& place);
QLabel* make_till_label(const QString& name, const QString& text, QWidget* parent,
                        const QRect& place);
TextBox* make_till_box(const QString& name, QWidget* parent, const QRect& place);

// The keypad keys "图形按钮1" … "图形按钮14" (not "图形按钮11", the window's
// own key), 70 × 70 in three columns from `origin` at steps of 88; the
// Backspace key "图形按钮10" 88 × 70 at (right_x, origin.y).
void make_keypad(QWidget* panel, QPoint origin, int right_x);

// Makes every keypad key of `window` type its text (or Backspace) into the
// window's focused box, or into `fallback` when the focus is elsewhere. Sent
// as key presses, so the box reacts as to the keyboard: a selection is
// replaced and Backspace deletes before the caret.
void connect_keypad(QWidget* window, QWidget* fallback);

// A spin control: an up arrow "上" over a down arrow "下", each half the
// height of `place`; a click runs `on_step` with +1 or −1. The arrows never
// take the focus from the box they step.
QWidget* make_spin_control(const QString& name, QWidget* parent, const QRect& place,
                           std::function<void(int step)> on_step);

}  // namespace kasvel
