#pragma once
// Taking payment for the sale in the cart: amount due, received and change,
// the payment kind, discounts and rounding, the keypad, the receipt remark
// and the reminder dates. The window ends with the commit of the sale, the
// card payment, or the cashier closing it.
//
// Other windows see it only as what they need: the reminder date window as
// the SaleReminderDates it finds as `from`, the card payment window as its
// CardPaymentHost. Its steps are its own.

#include "card_payment_window.h"
#include "close_blocker.h"
#include "print_jobs.h"
#include "sale.h"
#include "sale_reminder_dates.h"
#include "services.h"

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

namespace kasvel {

class SerialPort;
class TillSale;
class TextBox;

namespace test {
struct PaymentProbe;
}

class PaymentWindow : public BusyDialog, public SaleReminderDates, private CardPaymentHost {
  Q_OBJECT

 public:
  PaymentWindow(Services& services, TillSale& till, QWidget* parent = nullptr);
  ~PaymentWindow() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend struct test::PaymentProbe;

  // The reminder date window's: the sale's order number, and its reminder
  // dates (both "" for none).
  std::string order_number() const override;
  void set_reminder_dates(const std::string& start, const std::string& due) override;

  // The card payment's.
  const Sale& sale_to_pay() const override;
  SalePayment payment() const override;
  void show_member_again() override;
  void sale_sent(const std::string& number_sent, const PaidSale& paid) override;
  void end_sale_stored_earlier(const PaidSale& paid) override;
  std::string sending_time(const std::string& now) override;
  // After a stored sale: the receipt (printed or not; its customs note only
  // when the sale stored the buyer's customs data), then the till's new
  // sale, which empties the buyer's customs data.
  void finish_paid_sale(bool customs_stored) override;

  void create_controls();
  void connect_controls();
  void prepare_payment_window();
  // Change = received − due; the received amount also goes to the display.
  void show_change_after_due();
  void show_change_after_received();
  // A factor typed into the factor box: the custom discount's, and the
  // amount due back at the cart's total.
  void take_typed_factor(const QString& typed);
  // The factor box shows the factor last set.
  void show_factor();
  void apply_discount_factor(const std::string& factor);
  void apply_custom_discount();
  void round_payment_total();
  void waive_payment_total();
  void set_payment_kind(PaymentMethod kind);
  void open_receipt_remark();
  void open_reminder_dates();
  // The sale's commit (both commit buttons).
  void commit_sale();
  // The stored-value card payment ("按钮3" and its picture button).
  void open_card_payment();
  // The till's: one port serves the display, kept open while it is on.
  SerialPort& display_port();
  void show_on_display(const QString& text, int lamp);

  Services& m_services;
  TillSale& m_till;
  TextBox* m_due = nullptr;
  TextBox* m_received = nullptr;
  TextBox* m_change = nullptr;
  TextBox* m_factor_box = nullptr;  // "编辑框4", hidden
  QLabel* m_kind_label = nullptr;   // "透明标签2"
  QPushButton* m_card_button = nullptr;  // "按钮3"; its picture button stays on
  QLabel* m_alipay_picture = nullptr;
  QLabel* m_wechat_picture = nullptr;
  TextBox* m_reminder_start_box = nullptr;  // "提醒日期1"
  TextBox* m_reminder_due_box = nullptr;    // "提醒日期2"
  // The payment as the cashier set it, beside the amounts typed.
  PaymentMethod m_kind = PaymentMethod::Cash;
  std::string m_factor = "1";  // the discount factor last set or typed
  bool m_showing_factor = false;  // the factor box is being written, not typed into
  std::string m_remark;         // printed at the end of the receipt
  std::string m_reminder_start;  // both set: a reminder row per line
  std::string m_reminder_due;
  PrintUnit m_printer;
  bool m_reset_done = false;
  // The sale ended as one stored by an earlier sending (end_sale_stored_earlier).
  bool m_ended_stored_earlier = false;
};

}  // namespace kasvel
