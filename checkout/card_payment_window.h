#pragma once
// Paying a sale from the balance on the member's stored-value card. The
// payment window opens this window once the member and the balance have
// passed its checks; the cashier confirms the card, sees the member and the
// amount to deduct (the amount due unless changed) and deducts it. The
// charge and the sale are stored together or not at all.

#include "close_blocker.h"
#include "sale.h"

#include <QDialog>

#include <array>
#include <string>

class QEvent;
class QPushButton;

namespace kasvel {

struct Services;
class TextBox;

namespace test {
struct PaymentProbe;
}

// What the card payment needs of the payment that opens it: the sale being
// paid (read as it stands when the card is charged), the amounts the
// payment window shows, and its steps around a charge.
class CardPaymentHost {
 public:
  // The member, the lines and the header of the sale.
  virtual const Sale& sale_to_pay() const = 0;
  // The amount due and the points the sale earns.
  virtual PaymentValues payment() const = 0;
  // The till shows the member of the sale again: a charged card has a new
  // balance.
  virtual void show_member_again() = 0;
  // After the charge and the sale were stored: the receipt and the till's
  // new sale.
  virtual void finish_paid_sale(bool customs_stored) = 0;

 protected:
  ~CardPaymentHost() = default;
};

class CardPaymentWindow : public BusyDialog {
  Q_OBJECT

 public:
  CardPaymentWindow(Services& services, CardPaymentHost& payment, QWidget* parent = nullptr);
  // Shows the member on the till again: a paid card has a new balance.
  ~CardPaymentWindow() override;

  // True once the card was charged and the sale stored.
  bool paid() const { return m_paid; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend struct test::PaymentProbe;

  void create_controls();
  void connect_controls();
  // Caption, the card of the sale's member looked up, the amount due.
  void prepare_card_payment_window();
  // Fills the member boxes from the member whose card is exactly the text of
  // "编辑框1"; a card that finds no member empties them.
  void look_up_card_member();
  // Empties the card box and the member boxes: nobody is charged until a
  // card is looked up again.
  void clear_card_member_boxes();
  // The balance after the deduction: balance − amount to deduct.
  void work_out_balance_after_deduction();
  // The charge and the sale in one transaction, then the receipt.
  void pay_with_member_card();
  // The look-up's fields: row id, card, class, name, phone, balance,
  // points, identity card and address.
  void show_member(const std::string (&fields)[9]);

  Services& m_services;
  CardPaymentHost& m_payment;
  TextBox* m_card = nullptr;
  TextBox* m_amount = nullptr;
  // The member looked up: card, class, name, phone, balance, points,
  // identity card and address, in the order of the look-up's fields.
  std::array<TextBox*, 8> m_member{};
  // Values the cashier does not see: the row id of the member looked up,
  // the only member that may be charged, and the balance the deduction
  // leaves.
  std::string m_member_id;
  std::string m_balance_after;
  QPushButton* m_clear = nullptr;
  QPushButton* m_clear_picture = nullptr;
  QPushButton* m_search = nullptr;
  QPushButton* m_search_picture = nullptr;
  QPushButton* m_pay = nullptr;
  bool m_paid = false;
};

}  // namespace kasvel
