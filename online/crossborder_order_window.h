#pragma once
// The cross-border order: the amount of the till's cross-border cart, the
// web user it is placed for with the consignee and customs data, and the
// payment kinds the web shop offers. Submitting stores the order with its
// goods in the web shop's database and opens the payment step of the kind
// chosen: a web payment page, the shop's own QR pictures, or a card payment
// at the till recorded at once.
//
// Opened modally by the cross-border panel with itself as where the request
// came from: the window works on the panel's cart. The web-user windows
// reach it as a WebUserOrder, the payment windows as a
// CrossBorderPaymentHost (both by `from`).
//
// The cross-border sale ends once per opening: a recorded payment or a
// closed payment page empties the cart under a new order number, any other
// closing keeps the lines under a new number.

#include "crossborder_payment.h"
#include "print_jobs.h"
#include "web_user_order.h"

#include <QDialog>

#include <string>

class QComboBox;
class QLabel;
class QPushButton;

namespace kasvel {

class CrossBorderPanel;
class TextBox;
struct Services;

class CrossBorderOrderWindow : public QDialog, public CrossBorderPaymentHost, public WebUserOrder {
  Q_OBJECT

 public:
  CrossBorderOrderWindow(Services& services, CrossBorderPanel& panel);

  // CrossBorderPaymentHost.
  QString order_number() const override;
  QString order_amount() const override;
  void set_alipay_return_address(const QString& address) override;
  void set_wechat_return(const QString& address, const QString& transaction_number) override;
  void record_crossborder_payment(CrossBorderPayment kind, QWidget* payment_window) override;
  void end_crossborder_sale() override;

  // WebUserOrder.
  void set_web_user(const QString& card, const QString& user_name) override;
  void set_web_user_id(const QString& user_id) override;
  QString web_user_name() const override;
  QString web_user_id() const override;
  bool has_web_user_address() const override;
  void load_web_user_for_order() override;
  void hide_order_submit() override;
  void show_order_submit_when_complete() override;

  // The id of the order submitted last ("" before any).
  QString submitted_order_id() const;
  // The trade number taken from the Alipay return address.
  QString alipay_trade_number() const;

  void done(int result) override;

 private:
  void create_controls();
  void look_up_pay_id();
  void submit_crossborder_order();
  void open_payment_step();
  // The way of paying chosen shows a web payment page.
  bool pays_on_web_page() const;
  // The till's cart emptied under a new order number (`paid`), or kept
  // under a new number; once per opening.
  void finish_sale(bool empty_cart);
  void print_crossborder_receipt(const char* first_title, const char* second_title);
  void take_alipay_trade_number();
  void reset_web_user_rows();
  bool web_user_complete() const;

  Services& m_services;
  CrossBorderPanel& m_panel;
  PrintUnit m_printer;  // "打印机1"
  bool m_submitting = false;
  bool m_payment_started = false;  // a payment was taken in for recording
  bool m_sale_finished = false;
  bool m_closed = false;

  QLabel* m_banner = nullptr;
  QLabel* m_card = nullptr;        // 透明标签3
  QLabel* m_consignee = nullptr;   // 透明标签4
  QLabel* m_phone = nullptr;       // 透明标签6
  QLabel* m_id_number = nullptr;   // 透明标签8
  QLabel* m_address = nullptr;     // 透明标签10
  QLabel* m_user_name = nullptr;   // 透明标签12
  QPushButton* m_register = nullptr;
  QPushButton* m_login = nullptr;
  QPushButton* m_submit = nullptr;
  QComboBox* m_pay_kinds = nullptr;
  // Hidden holders.
  TextBox* m_user_id = nullptr;
  TextBox* m_order_id = nullptr;
  TextBox* m_alipay_return = nullptr;
  TextBox* m_alipay_trade = nullptr;
  TextBox* m_wechat_return = nullptr;
  TextBox* m_wechat_trade = nullptr;
  QLabel* m_email = nullptr;
  QLabel* m_province = nullptr;
  QLabel* m_city = nullptr;
  QLabel* m_district = nullptr;
  QLabel* m_pay_id = nullptr;
};

}  // namespace kasvel
