#pragma once
// The buyer's identity data for the customs declaration of cross-border
// goods, asked before payment.

#include <QDialog>

namespace kasvel {

class TextBox;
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
  TextBox* m_name = nullptr;       // "编辑框1"
  TextBox* m_phone = nullptr;      // "编辑框2"
  TextBox* m_address = nullptr;    // "编辑框3"
  TextBox* m_id_number = nullptr;  // "编辑框4"
};

}  // namespace kasvel
