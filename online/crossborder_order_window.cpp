#include "crossborder_order_window.h"

#include "clock.h"
#include "crossborder_panel.h"
#include "first_read.h"
#include "look_up_failure.h"
#include "online_window_names.h"
#include "payment_pages.h"
#include "qt_text.h"
#include "reentry_guard.h"
#include "run_directory.h"
#include "services.h"
#include "shop_connection.h"
#include "shop_orders.h"
#include "text_box.h"
#include "ticket_layout.h"
#include "window_parts.h"
#include "window_read.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace kasvel {
namespace {

constexpr const char* kMissing = "未获取到数据，请登录！";

// What each way of paying writes, says and prints.
struct PaymentWay {
  const char* kind_text;  // fkfs7, and the trade number where the way has none
  const char* success;
  const char* failure;
  const char* first_title;
  const char* second_title;
};

const PaymentWay& payment_way(CrossBorderPayment kind) {
  static const PaymentWay kCard{"跨境线下刷卡付款", "跨境线下刷卡支付成功！", "跨境线下刷卡支付失败！",
                                "使用刷卡支付-第一联(客户)", "使用刷卡支付-第二联(存根)"};
  static const PaymentWay kAlipayQr{"跨境本地支付宝付款", "支付宝支付成功！", "支付宝支付失败！",
                                    "使用支付宝支付-第一联(客户)", "使用支付宝支付-第二联(存根)"};
  static const PaymentWay kAlipayPage{"跨境线上支付宝付款", "支付宝订单支付成功！",
                                      "支付宝订单支付失败！", "使用支付宝支付-第一联(客户)",
                                      "使用支付宝支付-第二联(存根)"};
  static const PaymentWay kWechatQr{"跨境本地微信付款", "微信支付成功！", "微信支付失败！",
                                    "使用微信支付-第一联(客户)", "使用微信支付-第二联(存根)"};
  static const PaymentWay kWechatPage{"跨境线上微信付款", "微信订单支付成功！", "微信订单支付失败！",
                                      "使用微信支付-第一联(客户)", "使用微信支付-第二联(存根)"};
  switch (kind) {
    case CrossBorderPayment::OfflineCard: return kCard;
    case CrossBorderPayment::LocalAlipayQr: return kAlipayQr;
    case CrossBorderPayment::AlipayPage: return kAlipayPage;
    case CrossBorderPayment::LocalWechatQr: return kWechatQr;
    case CrossBorderPayment::WechatPage: return kWechatPage;
  }
  return kCard;
}

// A row's text for the cashier: the value, or the missing mark.
QString row_text(const std::optional<std::string>& value) {
  return value ? qs(*value) : QString::fromUtf8(kMissing);
}

// A text as a label of fixed size can show it: whole when its wrapped lines
// fit the label's height, else cut where they still fit, with "…" at the end
// (a line cut through its glyphs would hide that anything is missing). The
// whole text is on hover either way.
void show_whole_or_elided(QLabel& label, const QString& text) {
  // Measured in the font the window's style gives the label, which it has
  // only once polished.
  label.ensurePolished();
  label.setToolTip(text);
  label.setText(text);
  const auto fits = [&label] { return label.heightForWidth(label.width()) <= label.height(); };
  if (fits()) return;
  qsizetype shown = 0, cut = text.size();  // `shown` characters fit with "…", `cut` do not
  while (cut - shown > 1) {
    const qsizetype middle = (shown + cut) / 2;
    label.setText(text.left(middle) + QStringLiteral("…"));
    (fits() ? shown : cut) = middle;
  }
  if (shown > 0 && text.at(shown - 1).isHighSurrogate()) --shown;
  label.setText(text.left(shown) + QStringLiteral("…"));
}

// The Unix time of a local date-time of the till's clock, whole seconds.
std::string unix_time_text(const DateTime& t) {
  const QDateTime local(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
  return std::to_string(local.toSecsSinceEpoch());
}

QLabel* make_row_label(const char* name, const char* text, QWidget* parent, QRect place) {
  QLabel* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(QString::fromUtf8(name));
  label->setGeometry(place);
  return label;
}

QPushButton* make_picture_button(const char* name, const char* caption, QWidget* parent,
                                 QRect place) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QString::fromUtf8(name));
  button->setGeometry(place);
  button->setAutoDefault(false);
  return button;
}

TextBox* make_hidden_box(const char* name, QWidget* parent) {
  auto* box = new TextBox(parent);
  box->setObjectName(QString::fromUtf8(name));
  box->hide();
  return box;
}

QLabel* make_hidden_label(const char* name, QWidget* parent) {
  QLabel* label = new QLabel(parent);
  label->setObjectName(QString::fromUtf8(name));
  label->hide();
  return label;
}

}  // namespace

CrossBorderOrderWindow::CrossBorderOrderWindow(Services& services, CrossBorderPanel& panel)
    : QDialog(nullptr), m_services(services), m_panel(panel), m_printer(services.printer) {
  setObjectName(QString::fromUtf8(online_names::kCrossBorderOrderWindow.data(),
                                  static_cast<int>(online_names::kCrossBorderOrderWindow.size())));
  setFixedSize(448, 462);
  create_controls();
  set_shop_title(*this, m_services.settings(), "提交信息");
  const std::string banner = "跨境应付金额：" + m_panel.cart().total_text();
  m_banner->setText(qs(banner));
  m_services.speech.speak_text(banner + "  请登录后提交订单！");
  // The web shop's connection is opened afresh for the order once the
  // window is on screen: the connect may wait on the network.
  read_once_shown(*this, [this] { renew_shop_connection(m_services); });
}

void CrossBorderOrderWindow::create_controls() {
  setStyleSheet("QLabel { font-size: 14px; } QPushButton { font-size: 16px; }"
                "QLabel#透明标签1 { font-size: 26px; font-weight: bold; color: #c00000; }");
  m_banner = make_row_label("透明标签1", "", this, {8, 8, 424, 56});
  m_banner->setAlignment(Qt::AlignCenter);
  struct Row {
    const char* caption_name;
    const char* caption;
    const char* value_name;
    QLabel** value;
  };
  const Row rows[] = {{"透明标签2", "会员卡号：", "透明标签3", &m_card_label},
                      {"透明标签5", "会员姓名：", "透明标签4", &m_consignee_label},
                      {"透明标签7", "会员电话：", "透明标签6", &m_phone_label},
                      {"透明标签9", "身份证号：", "透明标签8", &m_id_number_label},
                      {"透明标签11", "联系地址：", "透明标签10", &m_address_label},
                      {"透明标签13", "网站用户：", "透明标签12", &m_user_name_label}};
  int y = 80;
  for (const Row& row : rows) {
    // The address takes two lines, wrapped, so that the cashier can check a
    // long one before submitting; one longer still ends in "…", and its
    // whole text is on hover.
    const bool address = row.value == &m_address_label;
    const int height = address ? 42 : 24;
    make_row_label(row.caption_name, row.caption, this, {16, y, 80, 24});
    *row.value = make_row_label(row.value_name, kMissing, this, {96, y, 336, height});
    y += height + 8;
  }
  m_address_label->setWordWrap(true);
  m_address_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_register = make_picture_button("注册", "注册", this, {16, 288, 192, 40});
  m_login = make_picture_button("登录", "登录", this, {232, 288, 192, 40});
  make_row_label("透明标签14", "选择付款方式：", this, {16, 336, 104, 23});
  m_pay_kinds = new QComboBox(this);
  m_pay_kinds->setObjectName("组合框1");
  m_pay_kinds->setGeometry(120, 336, 304, 23);
  m_submit = make_picture_button("注册1", "提交订单", this, {16, 368, 408, 40});
  m_submit->hide();

  m_buyer_id_box = make_hidden_box("ID", this);
  m_order_id_box = make_hidden_box("订单号ID", this);
  m_alipay_return_box = make_hidden_box("支付宝回调地址", this);
  m_alipay_trade_box = make_hidden_box("交易号", this);
  m_wechat_return_box = make_hidden_box("微信回调地址", this);
  m_wechat_trade_box = make_hidden_box("微信交易号", this);
  m_email_label = make_hidden_label("邮箱", this);
  m_province_label = make_hidden_label("省", this);
  m_city_label = make_hidden_label("市", this);
  m_district_label = make_hidden_label("区", this);
  m_pay_id_label = make_hidden_label("付款方式", this);

  connect(m_register, &QPushButton::clicked, this,
          [this] { m_services.windows.open(online_names::kWebRegisterWindow, this); });
  connect(m_login, &QPushButton::clicked, this,
          [this] { m_services.windows.open(online_names::kWebLoginWindow, this); });
  connect(m_submit, &QPushButton::clicked, this, [this] { submit_crossborder_order(); });
  connect(m_pay_kinds, &QComboBox::activated, this, [this] { look_up_pay_id(); });
}

// ----- the order's face for the payment windows -----

QString CrossBorderOrderWindow::order_number() const {
  return qs(m_panel.cart().order_number());
}

QString CrossBorderOrderWindow::order_amount() const {
  return qs(m_panel.cart().total_amount());
}

QString CrossBorderOrderWindow::submitted_order_id() const { return qs(m_order_id); }

void CrossBorderOrderWindow::set_alipay_return_address(const QString& address) {
  // The trade number is the return address's parameter "trade_no",
  // wherever it stands.
  m_alipay_return = {address.toStdString(), alipay_trade_number(address).toStdString()};
  show_order_state();
}

void CrossBorderOrderWindow::set_wechat_return(const QString& address,
                                               const QString& transaction_number) {
  m_wechat_return = {address.toStdString(), transaction_number.toStdString()};
  show_order_state();
}

void CrossBorderOrderWindow::show_order_state() {
  m_card_label->setText(row_text(m_buyer_card));
  m_user_name_label->setText(row_text(m_buyer_name));
  m_buyer_id_box->set_text(m_buyer_id);
  const ConsigneeRow none;
  const ConsigneeRow& c = m_consignee ? *m_consignee : none;
  const auto row = [this](const std::string& value) {
    return m_consignee ? qs(value) : QString::fromUtf8(kMissing);
  };
  m_consignee_label->setText(row(c.consignee));
  m_phone_label->setText(row(c.phone));
  m_id_number_label->setText(row(c.id_number));
  if (m_consignee) {
    show_whole_or_elided(*m_address_label, qs(c.address));
  } else {
    m_address_label->setText(QString::fromUtf8(kMissing));
    m_address_label->setToolTip(QString());
  }
  m_email_label->setText(qs(c.email));
  m_province_label->setText(qs(c.province));
  m_city_label->setText(qs(c.city));
  m_district_label->setText(qs(c.district));
  m_pay_id_label->setText(qs(m_pay_id));
  m_order_id_box->set_text(m_order_id);
  m_alipay_return_box->set_text(m_alipay_return.address);
  m_alipay_trade_box->set_text(m_alipay_return.trade_number);
  m_wechat_return_box->set_text(m_wechat_return.address);
  m_wechat_trade_box->set_text(m_wechat_return.trade_number);
}

// ----- the web user -----

void CrossBorderOrderWindow::set_web_user(const QString& card, const QString& user_name) {
  m_buyer_card = card.toStdString();
  m_buyer_name = user_name.toStdString();
  // Another buyer's id must not carry over: the new buyer's follows, or it
  // is read again by the name.
  m_buyer_id.clear();
  show_order_state();
}

void CrossBorderOrderWindow::set_web_user_id(const QString& user_id) {
  m_buyer_id = user_id.toStdString();
  show_order_state();
}

QString CrossBorderOrderWindow::web_user_name() const { return qs(m_buyer_name.value_or("")); }

QString CrossBorderOrderWindow::web_user_id() const { return qs(m_buyer_id); }

bool CrossBorderOrderWindow::has_web_user_address() const { return m_consignee.has_value(); }

bool CrossBorderOrderWindow::web_user_complete() const {
  return m_buyer_card && m_buyer_name && m_consignee;
}

bool CrossBorderOrderWindow::load_web_user_for_order() {
  const DbHandle db = m_services.databases.shop_db;
  struct Read {
    ShopLookup<WebUserRow> buyer = std::optional<WebUserRow>();
    ShopLookup<ConsigneeRow> consignee;
    std::optional<std::vector<std::string>> kinds;
  };
  const Read read = read_waiting(m_services, [&] {
    Read r;
    // Nobody named yet: nobody to look for (an empty name would find a
    // user stored without one).
    if (m_buyer_name || !m_buyer_id.empty())
      r.buyer = buyer_of_order(db, m_buyer_id, m_buyer_name.value_or(""));
    if (!r.buyer) return r;
    r.consignee = consignee_of_web_user(db, *r.buyer ? (*r.buyer)->user_id : m_buyer_id);
    if (r.consignee) r.kinds = offered_payment_kinds(db);
    return r;
  });
  if (!read.kinds) {
    tell_look_up_failure(m_services.messages, read.consignee ? "付款方式" : "网站用户", db);
    // The buyer named stays, and so do the payment kinds listed; consignee
    // data stay only when they are that buyer's: another buyer's address
    // must not go with this buyer's order.
    if (m_consignee && m_consignee->user_id != m_buyer_id) m_consignee.reset();
    show_order_state();
    show_order_submit_when_complete();
    return false;
  }
  m_pay_kinds->clear();
  m_offered.clear();
  m_pay_id.clear();
  if (*read.buyer) {
    m_buyer_id = (*read.buyer)->user_id;
    m_buyer_card = (*read.buyer)->card;
  }
  // The consignee and customs data are the loaded buyer's only: a buyer
  // without an address shows none, not the previous buyer's.
  m_consignee = *read.consignee;
  if (m_consignee) m_buyer_id = m_consignee->user_id;
  show_order_state();
  for (const std::string& name : *read.kinds) {
    m_pay_kinds->addItem(qs(name));
    m_offered.push_back({name, pay_way_named(name)});
  }
  show_order_submit_when_complete();
  return true;
}

void CrossBorderOrderWindow::hide_order_submit() {
  m_submit->hide();
  m_register->show();
  m_login->show();
}

void CrossBorderOrderWindow::show_order_submit_when_complete() {
  if (!web_user_complete()) {
    hide_order_submit();
    m_pay_kinds->setCurrentIndex(-1);
    return;
  }
  m_submit->show();
  m_register->hide();
  m_login->hide();
  if (m_pay_kinds->count() > 0) m_pay_kinds->setCurrentIndex(0);
}

CrossBorderOrderWindow::PayWay CrossBorderOrderWindow::pay_way_named(std::string_view pay_name) {
  // The shop names its payment kinds in ecs_payment; these three the till
  // takes the money for, each its own way.
  if (pay_name == "支付宝") return PayWay::Alipay;
  if (pay_name == "新版本微信支付电脑版") return PayWay::Wechat;
  if (pay_name == "本地刷卡支付") return PayWay::LocalCard;
  return PayWay::Other;
}

const CrossBorderOrderWindow::OfferedPayment* CrossBorderOrderWindow::chosen_payment() const {
  const int index = m_pay_kinds->currentIndex();
  if (index < 0 || index >= static_cast<int>(m_offered.size())) return nullptr;
  return &m_offered[static_cast<std::size_t>(index)];
}

bool CrossBorderOrderWindow::look_up_pay_id() {
  const OfferedPayment* chosen = chosen_payment();
  const DbHandle db = m_services.databases.shop_db;
  const auto id =
      read_waiting(m_services, [&] { return touch_payment_id(db, chosen ? chosen->name : ""); });
  if (!id) {
    tell_look_up_failure(m_services.messages, "付款方式", db);
    return false;
  }
  // A kind without a payment id keeps the id found before.
  if (*id) {
    m_pay_id = **id;
    show_order_state();
  }
  return true;
}

// ----- submitting -----

void CrossBorderOrderWindow::submit_crossborder_order() {
  ReentryGuard guard(m_submitting);
  if (!guard || m_sale_finished) return;
  const ShopSettings settings = m_services.settings();
  renew_shop_connection(m_services);
  const OfferedPayment* chosen = chosen_payment();
  if (!chosen || chosen->name.empty()) {
    m_services.toast.show("请选择付款方式！", 300);
    return;
  }
  const std::string pay_name = chosen->name;
  const CrossBorderCart& cart = m_panel.cart();
  if (cart.empty()) {
    m_services.toast.show("请选择跨境商品后再提交订单！", 300);
    return;
  }
  // A web payment page that cannot open in this run (no address of its
  // own, or no browser): said before an order that could not be paid is
  // stored.
  if (const std::optional<WebPaymentPage> page = chosen_web_page())
    if (const auto why = web_payment_page_unavailable(settings, m_services.windows, *page)) {
      m_services.messages.tell(*why, kNoticeTitle, Icon::Warning);
      return;
    }
  if (m_services.messages.ask("确定提交跨境订单吗？如需修改请点否！", kNoticeTitle,
                              Buttons::YesNo, Icon::Question) != answer::kYes) {
    guard.release();
    reject();
    return;
  }
  const std::string add_time = unix_time_text(m_services.clock.now());
  // An order stored without its payment id the shop could not take.
  if (!look_up_pay_id()) return;

  // The buyer's data as loaded, whole: the address label may show it cut.
  const ConsigneeRow c = m_consignee.value_or(ConsigneeRow{});
  ShopOrder order;
  order.order_sn = cart.order_number();
  order.user_id = m_buyer_id;
  order.consignee = c.consignee;
  order.email = c.email;
  order.province = c.province;
  order.city = c.city;
  order.district = c.district;
  order.address = c.address;
  order.phone = c.phone;
  order.id_number = c.id_number;
  order.pay_id = m_pay_id;
  order.pay_name = pay_name;
  order.amount = order_amount().toStdString();
  order.add_time = add_time;
  std::vector<ShopOrderLine> lines;
  for (const CrossBorderLine& line : cart.lines())
    lines.push_back({line.id, line.name, line.sku, line.quantity, line.price});

  OrderSubmission stored;
  {
    // The order waits on the network as a sale does, the windows served.
    const DbHandle db = m_services.databases.shop_db;
    PleaseWait wait(m_services.please_wait, m_services.databases);
    wait.run_serving_windows([&] { stored = store_shop_order(db, order, lines); });
  }
  if (stored.result != StoreResult::Stored) {
    // Nothing to pay for: no payment step opens.
    m_services.messages.tell("跨境订单提交失败：" + stored.error, kNoticeTitle, Icon::Warning);
    return;
  }
  m_order_id = stored.order_id;
  show_order_state();
  m_services.speech.speak_text("订单提交成功，请在弹出页面扫码支付！");
  open_payment_step();
}

std::optional<WebPaymentPage> CrossBorderOrderWindow::chosen_web_page() const {
  const OfferedPayment* chosen = chosen_payment();
  if (!chosen || m_services.settings().offline_qr_payment_on()) return std::nullopt;
  if (chosen->way == PayWay::Alipay) return WebPaymentPage::Alipay;
  if (chosen->way == PayWay::Wechat) return WebPaymentPage::Wechat;
  return std::nullopt;
}

void CrossBorderOrderWindow::open_payment_step() {
  const OfferedPayment* chosen = chosen_payment();
  if (!chosen) return;
  const bool on_pictures = m_services.settings().offline_qr_payment_on();
  switch (chosen->way) {
    case PayWay::Alipay:
      m_services.windows.open(on_pictures ? online_names::kOfflineQrPayWindow
                                          : online_names::kAlipayPageWindow,
                              this);
      break;
    case PayWay::Wechat:
      m_services.windows.open(on_pictures ? online_names::kOfflineQrPayWindow
                                          : online_names::kWechatPageWindow,
                              this);
      break;
    case PayWay::LocalCard:
      if (m_services.messages.ask("确定使用本地刷卡支付吗？如需修改支付请点否！", kNoticeTitle,
                                  Buttons::YesNo, Icon::Question) == answer::kYes)
        record_crossborder_payment(CrossBorderPayment::OfflineCard, nullptr);
      break;
    case PayWay::Other:
      break;
  }
}

// ----- recording the payment -----

void CrossBorderOrderWindow::record_crossborder_payment(CrossBorderPayment kind,
                                                        QWidget* payment_window) {
  // One payment per order window: a page that reports success twice, or a
  // second press while the first is being booked, books nothing more.
  if (m_payment_started || m_sale_finished) return;
  m_payment_started = true;
  const PaymentWay& way = payment_way(kind);
  const ShopSettings settings = m_services.settings();
  renew_shop_connection(m_services);

  const CrossBorderCart& cart = m_panel.cart();
  const std::string now = now_text(m_services.clock.now());
  ShopOrderPayment payment;
  payment.order_id = m_order_id;
  payment.amount = order_amount().toStdString();
  payment.paid_at = now;
  payment.trade_no = kind == CrossBorderPayment::AlipayPage   ? m_alipay_return.trade_number
                     : kind == CrossBorderPayment::WechatPage ? m_wechat_return.trade_number
                                                              : std::string(way.kind_text);
  payment.store_database = settings.store_database();
  payment.sale = {cart.order_number(), cart.total_text(), now, m_services.session.cashier,
                  way.kind_text};
  PaymentRecording recorded;
  {
    // Booked as a sale is, the windows served while it waits.
    const DbHandle db = m_services.databases.shop_db;
    PleaseWait wait(m_services.please_wait, m_services.databases);
    wait.run_serving_windows([&] { recorded = record_shop_order_payment(db, payment); });
  }

  const bool page = kind == CrossBorderPayment::AlipayPage || kind == CrossBorderPayment::WechatPage;
  if (recorded.result == StoreResult::Stored || recorded.result == StoreResult::AlreadyStored) {
    m_services.speech.speak_text(way.success);
    m_services.toast.show(way.success, 300);
    print_crossborder_receipt(way.first_title, way.second_title);
    // The cart is emptied under one new number before the windows close:
    // their closing then ends nothing more.
    finish_sale(true);
    if (payment_window) payment_window->close();
    reject();
    return;
  }
  if (recorded.result == StoreResult::Unknown) {
    m_services.messages.tell(recorded.error, kNoticeTitle, Icon::Warning);
  } else {
    m_services.speech.speak_text(way.failure);
    m_services.toast.show("支付失败,如果已经扣款，请联系店员进行处理！", 500);
    m_services.messages.tell("付款没有记录：" + recorded.error, kNoticeTitle, Icon::Warning);
  }
  // A page window's closing ends the sale itself (the cart is emptied);
  // the picture window's closing closes this one, which keeps the cart.
  if (payment_window) payment_window->close();
  if (!page) reject();
}

void CrossBorderOrderWindow::print_crossborder_receipt(const char* first_title,
                                                       const char* second_title) {
  const ShopSettings settings = m_services.settings();
  if (!settings.ticket_printing_on()) return;
  if (!start_small_ticket_job(m_printer, settings)) return;
  const CrossBorderCart& cart = m_panel.cart();
  auto order_lines = [&](const char* title) {
    std::vector<std::string> head = {title};
    add_ticket_head(head, m_services.session.cashier, cart.order_number(),
                    long_date_time_text(m_services.clock.now()));
    head.insert(head.end(), {kTicketSeparator, "产品名        数量  小计"});
    for (const std::string& text : head) print_lines(m_printer, text);
    for (const CrossBorderLine& line : cart.lines())
      print_lines(m_printer, {line.name, "              " + line.quantity + "   " + line.subtotal});
    print_lines(m_printer, {kTicketSeparator, cart.item_count_text(), "跨境支付：" + cart.total_text()});
  };
  const auto shop_qr = read_file_bytes(m_services.session.file("1.jpg")).value_or("");
  print_ticket_head(m_printer, QByteArray::fromStdString(shop_qr));
  order_lines(first_title);
  print_lines(m_printer, {kTicketSeparator, "温馨提示：购买未完税产品，", "因需邮寄，还请亲耐心等待！",
                          kTicketSeparator, settings.custom_content(1), settings.custom_content(2),
                          settings.custom_content(3), "客服电话：" + settings.service_phone(),
                          "加盟热线：" + settings.joining_hotline(), "            ", kTicketSeparator,
                          "            "});
  order_lines(second_title);
  end_print_job(m_printer);
}

// ----- ending the sale -----

void CrossBorderOrderWindow::finish_sale(bool empty_cart) {
  if (m_sale_finished) return;
  m_sale_finished = true;
  if (empty_cart)
    m_panel.start_new_crossborder_order();
  else
    m_panel.renew_crossborder_order_number();
}

void CrossBorderOrderWindow::end_crossborder_sale() {
  finish_sale(true);
  reject();
}

void CrossBorderOrderWindow::done(int result) {
  if (m_closed) return;
  m_closed = true;
  finish_sale(false);
  QDialog::done(result);
}

}  // namespace kasvel
