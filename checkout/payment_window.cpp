#include "payment_window.h"

#include "qt_text.h"
#include "till_sale.h"
#include "customer_display.h"
#include "numbers.h"
#include "on_click.h"
#include "receipt.h"
#include "sale_rules.h"
#include "run_directory.h"
#include "shop_settings.h"
#include "text_box.h"
#include "till_widgets.h"
#include "texts.h"
#include "checkout_window_names.h"
#include "window_parts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace kasvel {
namespace {

struct FixedDiscount {
  const char* button;
  const char* caption;
  const char* factor;
};
constexpr FixedDiscount kFixedDiscounts[] = {
    {"按钮6", "95 折", "0.95"}, {"按钮7", "9 折", "0.9"},   {"按钮8", "85 折", "0.85"},
    {"按钮9", "8 折", "0.8"},   {"按钮10", "75 折", "0.75"}, {"按钮11", "7 折", "0.7"},
    {"按钮12", "6 折", "0.6"},  {"按钮13", "5 折", "0.5"}};

struct KindButton {
  const char* button;
  const char* picture;
  const char* caption;
  const char* kind;  // nullptr: the card payment
  QRect place;
};
const KindButton kKindButtons[] = {
    {"按钮1", "图形按钮15", "现  金", "现金", {592, 16, 96, 48}},
    {"按钮2", "图形按钮16", "支付宝", "支付宝", {704, 16, 96, 48}},
    {"按钮3", "图形按钮17", "储值卡", nullptr, {592, 80, 96, 48}},
    {"按钮17", "图形按钮18", "微信", "微信", {704, 80, 96, 48}},
    {"按钮4", "图形按钮19", "银联卡", "银联卡", {592, 144, 96, 48}}};

constexpr const char* kPaymentStyle = R"(
QDialog { background: #f4f7fb; }
#编辑框1, #编辑框2, #编辑框3 { font-size: 28px; font-weight: bold; }
#透明标签1, #透明标签2, #透明标签3 { font-size: 22px; }
QPushButton { font-size: 16px; }
#图形按钮11 { background: #d9352b; color: white; font-size: 26px; font-weight: bold; }
#标签1, #标签2 { background: #9aa9b8; }
)";

}  // namespace

PaymentWindow::PaymentWindow(Services& services, TillSale& till, QWidget* parent)
    : BusyDialog(parent), m_services(services), m_till(till), m_printer(services.printer) {
  setObjectName("PaymentWindow");
  resize(845, 594);
  setStyleSheet(kPaymentStyle);
  create_controls();
  connect_controls();
  prepare_payment_window();
}

PaymentWindow::~PaymentWindow() {
  // A payment abandoned takes its buyer's customs data with it: the next
  // sale may be paid without the customs step (F12, closing the till).
  if (result() != QDialog::Accepted) m_till.sale().customs().clear();
  // Paid or not, the till goes back to an ordinary customer.
  if (!m_reset_done) {
    m_reset_done = true;
    m_till.reset_member_of_sale();
  }
}

SerialPort& PaymentWindow::display_port() { return m_till.display_port(); }

PaymentValues PaymentWindow::payment() const {
  PaymentValues p;
  p.due = m_due->text_utf8();
  p.received = m_received->text_utf8();
  p.change = m_change->text_utf8();
  p.kind = m_kind->text().toStdString();
  p.remark = m_remark->text_utf8();
  p.points_earned = m_points->text_utf8();
  p.reminder_start = m_reminder_start->text_utf8();
  p.reminder_due = m_reminder_due->text_utf8();
  return p;
}

std::string PaymentWindow::order_number() const { return m_till.sale().order_number(); }

void PaymentWindow::set_reminder_dates(const std::string& start, const std::string& due) {
  m_reminder_start->set_text(start);
  m_reminder_due->set_text(due);
}

void PaymentWindow::create_controls() {
  m_due = make_till_box("编辑框1", this, {320, 16, 264, 50});
  m_received = make_till_box("编辑框2", this, {320, 80, 264, 50});
  m_change = make_till_box("编辑框3", this, {320, 144, 264, 50});
  make_till_label("透明标签1", "总额", this, {224, 16, 90, 50});
  m_kind = make_till_label("透明标签2", "现金", this, {224, 80, 90, 50});
  make_till_label("透明标签3", "找零", this, {224, 144, 90, 50});
  for (const KindButton& k : kKindButtons) {
    make_till_button(k.button, k.caption, this, k.place);
    make_till_button(k.picture, k.caption, this, k.place);
  }
  make_till_button("图形按钮23", "小票备注", this, {704, 144, 96, 48});
  make_till_button("确定设定提醒日期", "设定提醒日期", this, {16, 16, 192, 48});
  m_reminder_start = make_till_box("提醒日期1", this, {24, 128, 80, 20});
  m_reminder_start->setReadOnly(true);
  m_reminder_due = make_till_box("提醒日期2", this, {112, 128, 80, 20});
  m_reminder_due->setReadOnly(true);
  auto* drawer = make_till_label("超级链接框1", "<a href=\"#\">空弹钱箱</a>", this, {64, 160, 96, 32});
  connect(drawer, &QLabel::linkActivated, this, [this] { kick_cash_drawer(m_printer, m_services.settings()); });
  auto* line = new QFrame(this);
  line->setObjectName("标签1");
  line->setGeometry(0, 198, 845, 1);

  auto* panel = new QGroupBox(this);
  panel->setObjectName("分组框1");
  panel->setGeometry(-1, 191, 843, 372);
  auto* wechat = make_till_label("图片框2", {}, panel, {16, 56, 192, 192});
  auto* alipay = make_till_label("图片框1", {}, panel, {224, 55, 192, 192});
  for (QLabel* l : {wechat, alipay}) {
    l->setScaledContents(true);
    l->setFrameShape(QFrame::Box);
  }
  make_till_label("透明标签5", "微信在线转账", panel, {16, 252, 192, 24})->setAlignment(Qt::AlignCenter);
  make_till_label("透明标签4", "支付宝在线转账", panel, {224, 252, 192, 24})->setAlignment(Qt::AlignCenter);
  make_till_button("按钮15", "免单", panel, {16, 303, 192, 45});
  make_till_button("图形按钮21", "免单", panel, {16, 303, 192, 45});
  make_till_button("按钮14", "抹零", panel, {224, 304, 192, 45});
  make_till_button("图形按钮22", "抹零", panel, {224, 304, 192, 45});
  make_keypad(panel, {440, 16}, 736);
  make_till_button("图形按钮11", "确认\n收款", panel, {736, 104, 88, 248});
  auto* divider = new QFrame(panel);
  divider->setObjectName("标签2");
  divider->setGeometry(424, 16, 1, 340);

  // Values and buttons the cashier does not see.
  m_factor = make_till_box("编辑框4", panel, {0, 0, 60, 20});
  m_factor->setText("1");
  m_factor->hide();
  for (const FixedDiscount& d : kFixedDiscounts) make_till_button(d.button, d.caption, panel, {})->hide();
  make_till_button("按钮5", "确定", panel, {})->hide();
  make_till_button("图形按钮20", "确定", panel, {})->hide();
  const auto hidden_box = [this](const char* name) {
    TextBox* box = make_till_box(name, this, {});
    box->hide();
    return box;
  };
  m_points = hidden_box("编辑框5");
  m_item_names = hidden_box("编辑框6");
  hidden_box("数量");
  m_remark = hidden_box("小票备注");
  m_alipay_return = hidden_box("支付宝回调地址");
  m_alipay_order = hidden_box("订单号");
  m_alipay_trade = hidden_box("交易号");
  make_till_button("按钮16", "收款", this, {})->hide();
}

void PaymentWindow::connect_controls() {
  connect(m_due, &TextBox::changed, this, &PaymentWindow::show_change_after_due);
  connect(m_received, &TextBox::changed, this, &PaymentWindow::show_change_after_received);
  // Typing a factor starts again from the cart's total.
  connect(m_factor, &TextBox::changed, this,
          [this] { m_due->set_text(m_till.sale().total_due().text()); });
  connect(m_item_names, &TextBox::changed, this, &PaymentWindow::wrap_receipt_item_name);
  connect(m_alipay_return, &TextBox::changed, this, &PaymentWindow::split_alipay_callback);
  for (QWidget* w : {static_cast<QWidget*>(m_due), static_cast<QWidget*>(m_received),
                     static_cast<QWidget*>(m_factor), static_cast<QWidget*>(m_change)})
    w->installEventFilter(this);

  for (const KindButton& k : kKindButtons) {
    for (const char* name : {k.button, k.picture}) {
      if (k.kind) {
        QString kind = k.kind;
        on_click(this, name, [this, kind] { set_payment_kind(kind); });
      } else {
        on_click(this, name, [this] { open_card_payment(); });
      }
    }
  }
  for (const FixedDiscount& d : kFixedDiscounts) {
    QString factor = d.factor;
    on_click(this, d.button, [this, factor] { apply_discount_factor(factor); });
  }
  on_click(this, {"按钮5", "图形按钮20"}, [this] { apply_custom_discount(); });
  on_click(this, {"按钮14", "图形按钮22"}, [this] { round_payment_total(); });
  on_click(this, {"按钮15", "图形按钮21"}, [this] { waive_payment_total(); });
  connect_keypad(this, m_received);
  on_click(this, {"图形按钮11", "按钮16"}, [this] { commit_sale(); });
  on_click(this, "图形按钮23", [this] { open_receipt_remark(); });
  on_click(this, "确定设定提醒日期", [this] { open_reminder_dates(); });
}

void PaymentWindow::prepare_payment_window() {
  m_received->setFocus();
  set_shop_title(*this, m_services.settings(), "收款界面");
  m_due->set_text(m_till.sale().total_due().text());
  m_received->set_text(m_due->text());
  m_received->selectAll();
  findChild<QPushButton*>("按钮3")->setEnabled(!m_till.sale().member_card().empty());
  m_points->set_text(m_till.sale().points_earned().text());
  const ShopSettings settings = m_services.settings();
  const std::pair<const char*, std::string> pictures[] = {{"图片框1", settings.alipay_picture()},
                                                          {"图片框2", settings.wechat_picture()}};
  for (const auto& [name, file] : pictures) {
    QPixmap picture;
    if (!file.empty())
      if (auto bytes = read_file_bytes(m_services.session.run_dir / file))
        picture.loadFromData(QByteArray::fromStdString(*bytes));
    findChild<QLabel*>(name)->setPixmap(picture);
  }
}

void PaymentWindow::show_change_after_due() {
  m_change->set_text(change_of(m_received->text_utf8(), m_due->text_utf8()));
}

void PaymentWindow::show_change_after_received() {
  show_change_after_due();
  show_on_display(m_received->text(), lamp::kReceived);
}

void PaymentWindow::show_on_display(const QString& text, int lamp) {
  send_to_display_when_on(display_port(), m_services.messages, m_services.settings(), text.toStdString(), lamp);
}

void PaymentWindow::set_payment_kind(const QString& kind) { m_kind->setText(kind); }

void PaymentWindow::apply_discount_factor(const QString& factor) {
  m_factor->set_text(factor);
  m_due->set_text(discounted(m_due->text_utf8(), factor.toStdString()));
  m_received->set_text(m_due->text());
}

void PaymentWindow::apply_custom_discount() {
  const std::string factor = m_factor->text_utf8();
  if (!discount_factor_acceptable(factor)) {
    m_services.toast.show("请输入正确的折扣 0.1到1");
    m_factor->setFocus();
    m_factor->selectAll();
    return;
  }
  m_due->set_text(discounted(m_due->text_utf8(), factor));
  m_received->set_text(m_due->text());
  m_received->setFocus();
  m_received->selectAll();
}

void PaymentWindow::round_payment_total() {
  m_due->set_text(rounded_to_whole(m_due->text_utf8()));
  m_received->set_text(m_due->text());
  m_received->setFocus();
}

void PaymentWindow::waive_payment_total() {
  m_due->set_text("0");
  m_received->setFocus();
}

void PaymentWindow::open_receipt_remark() {
  QDialog remark(this);
  remark.setObjectName("ReceiptRemarkWindow");
  remark.setWindowTitle(QString());
  remark.resize(368, 48);
  auto* text = make_till_box("编辑框1", &remark, {0, 0, 368, 48});
  auto* ok = make_till_button("按钮1", "确定", &remark, {380, 0, 60, 48});
  text->set_text(m_remark->text());
  connect(ok, &QPushButton::clicked, &remark, &QDialog::accept);
  connect(text, &QLineEdit::returnPressed, &remark, &QDialog::accept);
  m_services.opener.open_modal(remark);
  // However the remark window closed, the edit is kept.
  m_remark->set_text(text->text());
}

void PaymentWindow::open_reminder_dates() {
  m_services.windows.open(checkout_names::kReminderDateWindow, this);
}

void PaymentWindow::wrap_receipt_item_name() {
  TextBox* names = m_item_names;
  std::string wrapped = wrap_receipt_item_name_text(names->text_utf8());
  if (wrapped != names->text_utf8()) names->set_text(wrapped);
}

void PaymentWindow::split_alipay_callback() {
  const std::string address = m_alipay_return->text_utf8();
  m_alipay_order->set_text(text_between(address, "&out_trade_no=", "&"));
  m_alipay_trade->set_text(text_between(address, "&trade_no=", "&"));
}

bool PaymentWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease &&
      (watched == m_due || watched == m_received || watched == m_factor)) {
    if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      static_cast<QLineEdit*>(watched)->selectAll();
  } else if (event->type() == QEvent::FocusIn && watched == m_change) {
    m_received->setFocus();
  } else if (event->type() == QEvent::FocusOut && watched == m_due && !m_busy &&
             result() != QDialog::Accepted) {
    // The commit shows the change first; the box loses its focus after that
    // (the please-wait window, the closing of a paid sale's window), and the
    // change must stay on the display for the customer.
    show_on_display(m_due->text(), lamp::kDue);
  }
  return QDialog::eventFilter(watched, event);
}



}  // namespace kasvel
