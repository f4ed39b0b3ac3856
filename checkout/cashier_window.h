#pragma once
// The till: the window a cashier works in after login.

#include <QWidget>

namespace kasvel {

class CashierWindow : public QWidget {
 public:
  explicit CashierWindow(QWidget* parent = nullptr);
};

}  // namespace kasvel
