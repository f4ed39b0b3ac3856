#pragma once
// A panel that another subsystem lays over the till (the web shop's goods
// and cart). The till makes it by name through the window registry and
// knows only this of it: its side-bar toggle turns it on and off, its
// placement step gives it the till's width, and it hands over the pop-up
// menu its form holds for the panel's list.

#include <QGroupBox>

class QMenu;

namespace kasvel {

class TillPanel : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;

  // The toggle was turned on (the panel shows and starts afresh) or off
  // (it only hides).
  virtual void set_panel_on(bool on) = 0;
  // The till is `till_width` pixels wide; the till has placed the panel
  // itself, the panel lines its own controls up.
  virtual void place_controls(int till_width) = 0;
  // The till's pop-up menu for the panel's list, handed over once.
  virtual void take_list_menu(QMenu& menu) = 0;
};

}  // namespace kasvel
