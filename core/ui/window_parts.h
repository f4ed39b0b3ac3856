#pragma once
// Parts every window of the program repeats: the title that starts with the
// shop's name, a list whose lines carry a tick and what they stand for, a box
// that selects its text when clicked.

#include "shop_settings.h"

#include <string>
#include <string_view>

class QAbstractButton;
class QLineEdit;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace kasvel {

// The window's title: the shop's name, three blanks, then `caption`.
void set_shop_title(QWidget& window, const ShopSettings& settings, std::string_view caption);

// A list whose lines carry a tick in `column`, and the "all" box that
// shows whether the last tick-all or untick-all ticked them.
void tick_all(QTreeWidget& list, QAbstractButton& all_box, int column);
void untick_all(QTreeWidget& list, QAbstractButton& all_box, int column);
void invert_ticks(QTreeWidget& list, int column);
// Ticks or unticks every line of a list that has no "all" box.
void set_all_ticks(QTreeWidget& list, int column, bool ticked);

// Adds "全选", "反选" and "取消" to a list's menu, in that order after what
// the menu already holds: tick all, invert the ticks, untick all.
void add_tick_actions(QMenu& menu, QTreeWidget& list, QAbstractButton& all_box, int column);

// What a list line stands for (the row id of what it shows, or the code or
// number a step needs), kept in the line's item data: its cells only show
// it, so a cell edited, sorted or shown otherwise never changes what a step
// acts on. `slot` tells several values of one line apart.
void set_line_key(QTreeWidgetItem& line, std::string_view key, int slot = 0);
std::string line_key(const QTreeWidgetItem& line, int slot = 0);

// A box whose whole text is selected when the left mouse button is released
// over it, so that the next scan or typing replaces it.
void select_all_on_click(QLineEdit& box);

}  // namespace kasvel
