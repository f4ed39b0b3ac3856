#pragma once
// A free line of the cross-border cart for a charge that is no goods
// (postage, packing, a service): a name, the amount charged and a SKU text,
// quantity 1, under a fee id made when the window opens. Opened modally by
// the panel's other-fee button.

#include <QDialog>

#include <string>

namespace kasvel {

class CrossBorderCart;
class TextBox;
struct Services;

class OtherFeeWindow : public QDialog {
  Q_OBJECT

 public:
  OtherFeeWindow(Services& services, CrossBorderCart& cart);

  // The id the fee line gets.
  const std::string& fee_id() const { return m_fee_id; }

 private:
  // Refuses an empty box (the window stays open); else adds the line to
  // the cart, which prices and sums it, and closes.
  void add_other_fee_line();

  Services& m_services;
  CrossBorderCart& m_cart;
  std::string m_fee_id;
  TextBox* m_name = nullptr;
  TextBox* m_amount = nullptr;
  TextBox* m_sku = nullptr;
};

}  // namespace kasvel
