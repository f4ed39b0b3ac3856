#pragma once
// The till as the windows of the start-up services see it: the login opens
// it and locks its cashier controls while the computer is offline; the
// settings window has it show the saved shop details and gives the cashier
// the barcode box back.

#include <QWidget>

namespace kasvel {

class TillWindow : public QWidget {
 public:
  using QWidget::QWidget;
  // Enables or disables the controls a cashier sells with; while they are
  // disabled nothing typed lands in a box, and once they are enabled again
  // after a lock, the barcode box has the keyboard.
  virtual void set_cashier_controls_enabled(bool enabled) = 0;
  // Shows the shop's picture (1.jpg), name, cashier and rights again, as
  // the settings and the session now hold them.
  virtual void show_shop_details() = 0;
  // The cashier goes on scanning.
  virtual void focus_barcode_box() = 0;
};

}  // namespace kasvel
