#pragma once
// The buyer's identity data for the customs declaration of cross-border
// goods, asked before payment.

#include <QDialog>

namespace kasvel {

class TillSale;
struct Services;

class CustomsIdWindow : public QDialog {
  Q_OBJECT

 public:
  CustomsIdWindow(Services& services, TillSale& cashier, QWidget* parent = nullptr);
  // OK: all four boxes filled, the data kept, the window closed and the
  // payment window opened; otherwise a toast and the window stays.
  void confirm_customs_data();

 private:
  Services& m_services;
  TillSale& m_cashier;
};

}  // namespace kasvel
