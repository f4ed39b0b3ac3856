#pragma once
// Paying a sale from the balance on the member's stored-value card. The
// payment window opens this window once the member and the balance have
// passed its checks; the cashier confirms the card, sees the member and the
// amount to deduct (the amount due unless changed) and deducts it. The
// charge and the sale are stored together or not at all.

#include "close_blocker.h"

#include <QDialog>

#include <array>
#include <string>

class QEvent;

namespace kasvel {

class PaymentWindow;
class TextBox;

class CardPaymentWindow : public BusyDialog {
  Q_OBJECT

 public:
  explicit CardPaymentWindow(PaymentWindow& payment, QWidget* parent = nullptr);
  // Shows the member on the till again: a paid card has a new balance.
  ~CardPaymentWindow() override;

  // Caption, the card of the sale's member looked up, the amount due.
  void prepare_card_payment_window();
  // Fills the member boxes from the member whose card is exactly the text of
  // "编辑框1"; a card that finds no member empties them.
  void look_up_card_member();
  // Empties the card box and the member boxes: nobody is charged until a
  // card is looked up again.
  void clear_card_member_boxes();
  // "编辑框10" = balance − amount to deduct.
  void show_balance_after_deduction();
  // The charge and the sale in one transaction, then the receipt.
  void pay_with_member_card();

  // True once the card was charged and the sale stored.
  bool paid() const { return m_paid; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void create_controls();
  void connect_controls();
  void show_member(const std::string (&fields)[9]);

  PaymentWindow& m_payment;
  TextBox* m_card = nullptr;
  TextBox* m_amount = nullptr;
  // The member looked up: id, card, class, name, phone, balance, points,
  // identity card and address, in the order of the look-up's fields.
  std::array<TextBox*, 9> m_member{};
  TextBox* m_balance_after = nullptr;
  bool m_paid = false;
};

}  // namespace kasvel
