#pragma once
// Controls the payment windows share: buttons that never take the focus,
// named labels and boxes, and the on-screen keypad that types into the box
// the cashier is in; one handler for a button pair.

#include <QAbstractButton>
#include <QPushButton>
#include <QRect>
#include <QString>

#include <functional>
#include <initializer_list>

class QLabel;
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
// Backspace key "图形按钮10" 88 × 70 at (right_x, origin.y). Each key types
// its text (or Backspace) into the focused box of the panel's window, or
// into `fallback` when the focus is elsewhere. Sent as key presses, so the
// box reacts as to the keyboard: a selection is replaced and Backspace
// deletes before the caret.
void make_keypad(QWidget* panel, QPoint origin, int right_x, QWidget* fallback);

// Runs `handler` in `window`'s context on a click of any of `buttons`: a
// button and the picture button drawn over it do one thing.
template <typename Handler>
void connect_clicks(QWidget* window, std::initializer_list<QAbstractButton*> buttons,
                    Handler handler) {
  for (QAbstractButton* button : buttons)
    QObject::connect(button, &QAbstractButton::clicked, window, handler);
}

// A plain button and the picture button that lies over it and does the same.
struct ButtonPair {
  QPushButton* plain = nullptr;
  QPushButton* picture = nullptr;
};

template <typename Handler>
void connect_clicks(QWidget* window, const ButtonPair& pair, Handler handler) {
  connect_clicks(window, {pair.plain, pair.picture}, handler);
}

// A spin control: an up arrow "上" over a down arrow "下", each half the
// height of `place`; a click runs `on_step` with +1 or −1. The arrows never
// take the focus from the box they step.
QWidget* make_spin_control(const QString& name, QWidget* parent, const QRect& place,
                           std::function<void(int step)> on_step);

}  // namespace kasvel
