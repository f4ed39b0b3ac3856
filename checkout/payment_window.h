#pragma once
// Taking payment for the sale in the cart: amount due, received and change,
// the payment kind, discounts and rounding, the keypad, the receipt remark
// and the reminder dates. The window ends with the commit of the sale, the
// card payment, or the cashier closing it.

#include "close_blocker.h"
#include "print_jobs.h"
#include "sale.h"
#include "sale_reminder_dates.h"
#include "serial_port.h"
#include "services.h"

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

namespace kasvel {

class TillSale;
class TextBox;

class PaymentWindow : public BusyDialog, public SaleReminderDates {
  Q_OBJECT

 public:
  PaymentWindow(Services& services, TillSale& till, QWidget* parent = nullptr);
  ~PaymentWindow() override;

  void prepare_payment_window();
  // Change = received − due; the received amount also goes to the display.
  void show_change_after_due();
  void show_change_after_received();
  void apply_discount_factor(const QString& factor);
  void apply_custom_discount();
  void round_payment_total();
  void waive_payment_total();
  void set_payment_kind(const QString& kind);
  void open_receipt_remark();
  void open_reminder_dates();
  // Text-changed of the hidden receipt box: a name whose GBK length is a
  // multiple of 12 bytes gets a line break (the receipt then shows an empty
  // line under it).
  void wrap_receipt_item_name();
  void split_alipay_callback();

  // The sale's commit (both commit buttons).
  void commit_sale();
  // The stored-value card payment ("按钮3" and its picture button).
  void open_card_payment();

  TillSale& till() const { return m_till; }
  Services& services() const { return m_services; }
  PaymentValues payment() const;
  // The sale's order number, and its reminder dates (both "" for none).
  std::string order_number() const override;
  void set_reminder_dates(const std::string& start, const std::string& due) override;
  // After a stored sale: the receipt (printed or not; its customs note only
  // when the sale stored the buyer's customs data), then the till's new
  // sale, which empties the buyer's customs data.
  void finish_paid_sale(bool customs_stored);
  PrintUnit& print_unit() { return m_printer; }
  // The till's: one port serves the display, kept open while it is on.
  SerialPort& display_port();


 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void create_controls();
  void connect_controls();
  void show_on_display(const QString& text, int lamp);

  Services& m_services;
  TillSale& m_till;
  TextBox* m_due = nullptr;
  TextBox* m_received = nullptr;
  TextBox* m_change = nullptr;
  TextBox* m_factor = nullptr;
  QLabel* m_kind = nullptr;
  // Values the cashier does not see.
  TextBox* m_reminder_start = nullptr;  // "提醒日期1"
  TextBox* m_reminder_due = nullptr;    // "提醒日期2"
  TextBox* m_points = nullptr;          // "编辑框5": points the sale earns
  TextBox* m_item_names = nullptr;      // "编辑框6": a receipt line's name
  TextBox* m_remark = nullptr;          // "小票备注"
  TextBox* m_alipay_return = nullptr;   // "支付宝回调地址"
  TextBox* m_alipay_order = nullptr;    // "订单号"
  TextBox* m_alipay_trade = nullptr;    // "交易号"
  PrintUnit m_printer;
  bool m_reset_done = false;
};

}  // namespace kasvel
