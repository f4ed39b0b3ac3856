#pragma once
// One discount factor for every line of the cart at once (F8). Gift lines
// keep their factor 0: a uniform discount must not start charging for them.

#include <QDialog>

#include <string>

namespace kasvel {

class TillSale;
class TextBox;

// A typed factor is taken when it is not empty and reads as a number from
// 0.1 to 1, both included.
bool uniform_factor_accepted(const std::string& text);

class UniformDiscountWindow : public QDialog {
  Q_OBJECT

 public:
  // The till prices the cart again once the window has closed, however it
  // closed.
  explicit UniformDiscountWindow(TillSale& cashier);

  // OK: a factor out of range is refused with a toast and the window stays
  // open for a new one; an accepted factor goes into every line that is not
  // a gift and the window closes.
  void apply_uniform_discount();

 private:
  TillSale& m_cashier;
  TextBox* m_factor;
};

}  // namespace kasvel
