#pragma once
// The cross-border order: the amount of the till's cross-border cart, the
// web user it is placed for with the consignee and customs data, and the
// payment kinds the web shop offers. Submitting stores the order with its
// goods in the web shop's database and opens the payment step of the kind
// chosen: a web payment page, the shop's own QR pictures, or a card payment
// at the till recorded at once. A web page that cannot open (its address is
// not set, or the program has no browser) is said before anything is
// stored.
//
// The buyer, the consignee data, the order id and the pages' trade numbers
// are members of the window; its named labels and hidden boxes only show
// them.
//
// Opened modally by the cross-border panel with itself as where the request
// came from: the window works on the panel's cart. The web-user windows
// reach it as a WebUserOrder, the payment windows as a
// CrossBorderPaymentHost (both by `from`).
//
// The cross-border sale ends once per opening: a recorded payment or a
// closed payment page empties the cart under a new order number, any other
// closing keeps the lines under a new number.

#include "consignee_row.h"
#include "crossborder_payment.h"
#include "payment_browser.h"
#include "print_jobs.h"
#include "web_user_order.h"

#include <QDialog>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  bool load_web_user_for_order() override;
  void hide_order_submit() override;
  void show_order_submit_when_complete() override;

  // The id of the order submitted last ("" before any).
  QString submitted_order_id() const;

  void done(int result) override;

 private:
  // How the till takes the money for a payment kind the web shop offers.
  enum class PayWay { Alipay, Wechat, LocalCard, Other };
  // A payment kind offered: its name as the shop stores it (the order's
  // pay_name) and its way.
  struct OfferedPayment {
    std::string name;
    PayWay way;
  };

  static PayWay pay_way_named(std::string_view pay_name);

  void create_controls();
  // The kind chosen in "组合框1", whose items are m_offered in order; none
  // while nothing is chosen.
  const OfferedPayment* chosen_payment() const;
  // The payment id of the kind chosen, kept; false (told) when the read
  // failed.
  bool look_up_pay_id();
  void submit_crossborder_order();
  void open_payment_step();
  // The web payment page the way of paying chosen shows; none when it
  // shows none (another kind, or the shop's own QR pictures).
  std::optional<WebPaymentPage> chosen_web_page() const;
  // The till's cart emptied under a new order number (`paid`), or kept
  // under a new number; once per opening.
  void finish_sale(bool empty_cart);
  void print_crossborder_receipt(const char* first_title, const char* second_title);
  bool web_user_complete() const;
  // Writes what the window keeps of the buyer and the order into the
  // controls that show it.
  void show_order_state();

  // A web payment page's return: its address and the trade number it
  // carries.
  struct PageReturn {
    std::string address;
    std::string trade_number;
  };

  Services& m_services;
  CrossBorderPanel& m_panel;
  PrintUnit m_printer;  // "打印机1"
  bool m_submitting = false;
  bool m_payment_started = false;  // a payment was taken in for recording
  bool m_sale_finished = false;
  bool m_closed = false;

  QLabel* m_banner = nullptr;
  QLabel* m_card_label = nullptr;        // 透明标签3
  QLabel* m_consignee_label = nullptr;   // 透明标签4
  QLabel* m_phone_label = nullptr;       // 透明标签6
  QLabel* m_id_number_label = nullptr;   // 透明标签8
  QLabel* m_address_label = nullptr;     // 透明标签10
  QLabel* m_user_name_label = nullptr;   // 透明标签12
  QPushButton* m_register = nullptr;
  QPushButton* m_login = nullptr;
  QPushButton* m_submit = nullptr;
  QComboBox* m_pay_kinds = nullptr;

  // The buyer and the order as the window keeps them. The controls only
  // show them and are never read back: the rows above, and the hidden
  // boxes and labels below.
  std::optional<std::string> m_buyer_card;  // none until a login or registration names the buyer
  std::optional<std::string> m_buyer_name;
  std::string m_buyer_id;
  std::optional<ConsigneeRow> m_consignee;  // none while the buyer has no address
  std::vector<OfferedPayment> m_offered;    // the payment kinds, as "组合框1" lists them
  std::string m_pay_id;                     // of the payment kind chosen
  std::string m_order_id;                   // of the order submitted last
  PageReturn m_alipay_return;
  PageReturn m_wechat_return;

  // Hidden, showing the state above.
  TextBox* m_buyer_id_box = nullptr;       // ID
  TextBox* m_order_id_box = nullptr;       // 订单号ID
  TextBox* m_alipay_return_box = nullptr;  // 支付宝回调地址
  TextBox* m_alipay_trade_box = nullptr;   // 交易号
  TextBox* m_wechat_return_box = nullptr;  // 微信回调地址
  TextBox* m_wechat_trade_box = nullptr;   // 微信交易号
  QLabel* m_email_label = nullptr;         // 邮箱
  QLabel* m_province_label = nullptr;      // 省
  QLabel* m_city_label = nullptr;          // 市
  QLabel* m_district_label = nullptr;      // 区
  QLabel* m_pay_id_label = nullptr;        // 付款方式
};

}  // namespace kasvel
