#pragma once
// Changing one line of the cross-border cart by hand: its quantity (typed
// or stepped) and its unit price, with the line's total shown as they
// change. Opened modally from the cart's pop-up menu; OK writes both into
// the line as typed (the cart prices and sums itself), closing otherwise
// changes nothing.

#include <QDialog>

namespace kasvel {

class CrossBorderCart;
class TextBox;
struct Services;

class CrossBorderLineWindow : public QDialog {
  Q_OBJECT

 public:
  // Works on line `line` of `cart`.
  CrossBorderLineWindow(Services& services, CrossBorderCart& cart, int line);

 private:
  void show_line_total();
  void spin_quantity(int step);
  void take_over_line();

  CrossBorderCart& m_cart;
  int m_line;
  TextBox* m_quantity = nullptr;
  TextBox* m_price = nullptr;
  TextBox* m_total = nullptr;
};

}  // namespace kasvel
