#pragma once
// Paying a sale from the balance on the member's stored-value card. The
// payment window opens this window once the member and the balance have
// passed its checks; the cashier confirms the card, sees the member and the
// amount to deduct (the amount due unless changed) and deducts it. The
// charge and the sale are stored together or not at all.

#include "close_blocker.h"
#include "members.h"
#include "sale.h"
#include "sale_sending.h"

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
  // The payment as the payment window holds it: the amount due.
  virtual SalePayment payment() const = 0;
  // The till shows the member of the sale again: a charged card has a new
  // balance.
  virtual void show_member_again() = 0;
  // The sale was sent under `number_sent`: what the till learnt, taken in
  // by the sale (Sale::sending_learnt). The sale is known by the number the
  // outcome names from now on (another sale may have held its own), on its
  // receipt and when it is sent again, and a sending whose outcome is not
  // known is kept to be looked for first.
  virtual void sale_sent(const std::string& number_sent, const PaidSale& paid) = 0;
  // The earlier sending of the sale was found stored, and the sale changed
  // since: the cashier is told, and the till starts a new sale (no receipt:
  // the cart no longer shows what was stored).
  virtual void end_sale_stored_earlier(const PaidSale& paid) = 0;
  // The time the sale is sent with (Sale::sending_time).
  virtual std::string sending_time(const std::string& now) = 0;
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
  // The member whose card is exactly the text of "编辑框1", shown; a card
  // that finds no member empties the boxes.
  void look_up_card_member();
  // Empties the card box and the member boxes: nobody is charged until a
  // card is looked up again.
  void clear_card_member_boxes();
  // "编辑框10" shows the balance after the deduction: balance − amount to
  // deduct.
  void show_balance_after_deduction();
  // The charge and the sale in one transaction, then the receipt.
  void pay_with_member_card();
  // The member found (none: an empty record), kept and shown in the boxes.
  void show_member(const Member& member);

  Services& m_services;
  CardPaymentHost& m_payment;
  TextBox* m_card = nullptr;
  TextBox* m_amount = nullptr;
  TextBox* m_balance_after = nullptr;  // "编辑框10"
  // The member looked up, shown in the member boxes. Only a member whose
  // row id is the sale's may be charged.
  Member m_member;
  std::array<TextBox*, 8> m_member_boxes{};
  QPushButton* m_clear = nullptr;
  QPushButton* m_clear_picture = nullptr;
  QPushButton* m_search = nullptr;
  QPushButton* m_search_picture = nullptr;
  QPushButton* m_pay = nullptr;
  bool m_paid = false;
};

}  // namespace kasvel
