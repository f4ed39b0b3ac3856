#pragma once
// The till as the login window sees it: the window it opens after a login
// and whose cashier controls it locks while the computer is offline.

#include <QWidget>

namespace kasvel {

class TillWindow : public QWidget {
 public:
  using QWidget::QWidget;
  // Enables or disables the controls a cashier sells with.
  virtual void set_cashier_controls_enabled(bool enabled) = 0;
};

}  // namespace kasvel
