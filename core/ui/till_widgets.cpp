/*
 * Builds the named controls of the payment windows: buttons that take no focus, labels, text
 * boxes, the table-driven keypad and a two-arrow spin control. A keypad click looks up its target
 * when it is clicked and replays the key's text as key press and release events, so the box
 * handles it like keyboard input. The buttons and arrows take no focus, so the box the cashier
 * typed into stays the window's focus widget that the keypad reads.
 */
#include "till_widgets.h"

#include "text_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace kasvel {
namespace {

struct KeypadKey {
  const char* name;
  const char* caption;
  int key;
  // What the key types, one character per press and release pair; empty for Backspace, which sends
  // only its key code.
  const char* text;
  int column;  // 0-2, or 3 for the right-hand column
  int row;
};
constexpr KeypadKey kKeypad[] = {
    {"图形按钮1", "1", Qt::Key_1, "1", 0, 0},       {"图形按钮2", "2", Qt::Key_2, "2", 1, 0},
    {"图形按钮3", "3", Qt::Key_3, "3", 2, 0},       {"图形按钮4", "4", Qt::Key_4, "4", 0, 1},
    {"图形按钮5", "5", Qt::Key_5, "5", 1, 1},       {"图形按钮6", "6", Qt::Key_6, "6", 2, 1},
    {"图形按钮7", "7", Qt::Key_7, "7", 0, 2},       {"图形按钮8", "8", Qt::Key_8, "8", 1, 2},
    {"图形按钮9", "9", Qt::Key_9, "9", 2, 2},       {"图形按钮12", "0", Qt::Key_0, "0", 0, 3},
    {"图形按钮13", "00", Qt::Key_0, "00", 1, 3},    {"图形按钮14", ".", Qt::Key_Period, ".", 2, 3},
    {"图形按钮10", "←", Qt::Key_Backspace, "", 3, 0}};

void press_keypad_key(QWidget* window, QWidget* fallback, const KeypadKey* key) {
  // The window's focus child: the box the cashier was in, even while the
  // window itself is not the active one.
  QWidget* target = window->focusWidget();
  if (!target) target = fallback;
  if (!target) return;
  const QString text = QString::fromUtf8(key->text);
  // At least one pair is always sent, so Backspace's empty text still sends one press and release,
  // while "00" sends two Key_0 pairs, each carrying "0".
  for (qsizetype i = 0; i < std::max<qsizetype>(1, text.size()); ++i) {
    const QString piece = text.isEmpty() ? QString() : text.mid(i, 1);
    QKeyEvent press(QEvent::KeyPress, key->key, Qt::NoModifier, piece);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key->key, Qt::NoModifier, piece);
    QCoreApplication::sendEvent(target, &release);
  }
}

}  // namespace

QPushButton* make_till_button(const QString& name, const QString& caption, QWidget* parent,
                              const QRect& place) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setGeometry(place);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

QLabel* make_till_label(const QString& name, const QString& text, QWidget* parent,
                        const QRect& place) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setGeometry(place);
  return l;
}

TextBox* make_till_box(const QString& name, QWidget* parent, const QRect& place) {
  auto* b = new TextBox(name, parent);
  b->setGeometry(place);
  return b;
}

void make_keypad(QWidget* panel, QPoint origin, int right_x, QWidget* fallback) {
  for (const KeypadKey& k : kKeypad) {
    // Example: key 5 (column 1, row 1) with origin (10,20) is placed at (98,108), 70×70; a
    // column-3 key ignores its row and sits at (right_x, origin.y).
    QRect place = k.column == 3 ? QRect(right_x, origin.y(), 88, 70)
                                : QRect(origin.x() + 88 * k.column, origin.y() + 88 * k.row, 70, 70);
    QPushButton* button = make_till_button(k.name, k.caption, panel, place);
    // The key points into the static table, so it stays valid for the connection's life, and the
    // window is looked up on every click.
    QObject::connect(button, &QPushButton::clicked, panel, [panel, fallback, key = &k] {
      press_keypad_key(panel->window(), fallback, key);
    });
  }
}

QWidget* make_spin_control(const QString& name, QWidget* parent, const QRect& place,
                           std::function<void(int step)> on_step) {
  auto* spin = new QWidget(parent);
  spin->setObjectName(name);
  spin->setGeometry(place);
  const struct {
    const char* name;
    Qt::ArrowType arrow;
    int step;
  } arrows[] = {{"上", Qt::UpArrow, 1}, {"下", Qt::DownArrow, -1}};
  // Integer halving: an odd height such as 25 gives two 12 px arrows and leaves the bottom pixel
  // row uncovered.
  const int half = place.height() / 2;
  for (int i = 0; i < 2; ++i) {
    auto* arrow = new QToolButton(spin);
    arrow->setObjectName(arrows[i].name);
    arrow->setArrowType(arrows[i].arrow);
    arrow->setGeometry(0, i * half, place.width(), half);
    arrow->setFocusPolicy(Qt::NoFocus);
    QObject::connect(arrow, &QToolButton::clicked, spin,
                     [on_step, step = arrows[i].step] { on_step(step); });
  }
  return spin;
}

}  // namespace kasvel
