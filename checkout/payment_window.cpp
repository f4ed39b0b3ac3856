/*
 * Builds the payment window over the till's sale: amounts, payment kinds, discounts, rounding,
 * waiving, a receipt remark, reminder dates and the stored-value card path. The due starts at the
 * cart's total and the received amount at the due. A change to either recomputes the change, and
 * received amounts also go to the customer display. commit_sale checks the amounts and sends the
 * sale through send_till_sale_waiting. Once the sale is stored, it prints the receipt when
 * printing is on, starts a new sale and closes; a failed send leaves the window open for a retry.
 * The sale's member is reset when the window goes, paid or not.
 */
#include "payment_window.h"

#include "sale_sending.h"

#include "qt_text.h"
#include "till_sale.h"
#include "clock.h"
#include "customer_display.h"
#include "numbers.h"
#include "receipt.h"
#include "reentry_guard.h"
#include "sale_records.h"
#include "sale_rules.h"
#include "run_directory.h"
#include "shop_settings.h"
#include "text_box.h"
#include "till_widgets.h"
#include "texts.h"
#include "checkout_window_names.h"
#include "ticket_layout.h"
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

// A hidden fixed-discount button: its object name, its caption and the factor text it applies to
// the cart's total.
struct FixedDiscount {
  const char* button;
  const char* caption;
  const char* factor;
};
// Eight fixed discounts, from 95 折 (0.95) down to 5 折 (0.5). Their buttons are created hidden.
constexpr FixedDiscount kFixedDiscounts[] = {
    {"按钮6", "95 折", "0.95"}, {"按钮7", "9 折", "0.9"},   {"按钮8", "85 折", "0.85"},
    {"按钮9", "8 折", "0.8"},   {"按钮10", "75 折", "0.75"}, {"按钮11", "7 折", "0.7"},
    {"按钮12", "6 折", "0.6"},  {"按钮13", "5 折", "0.5"}};

// One payment kind: a plain button and a picture button, both at `place`, both selecting `kind`.
struct KindButton {
  const char* button;
  const char* picture;
  const char* caption;
  PaymentMethod kind;  // StoredValueCard: the card payment
  QRect place;
};
const KindButton kKindButtons[] = {
    {"按钮1", "图形按钮15", "现  金", PaymentMethod::Cash, {592, 16, 96, 48}},
    {"按钮2", "图形按钮16", "支付宝", PaymentMethod::Alipay, {704, 16, 96, 48}},
    {"按钮3", "图形按钮17", "储值卡", PaymentMethod::StoredValueCard, {592, 80, 96, 48}},
    {"按钮17", "图形按钮18", "微信", PaymentMethod::WeChat, {704, 80, 96, 48}},
    {"按钮4", "图形按钮19", "银联卡", PaymentMethod::UnionPay, {592, 144, 96, 48}}};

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

const Sale& PaymentWindow::sale_to_pay() const { return m_till.sale(); }

void PaymentWindow::show_member_again() { m_till.show_member_on_cashier(); }

// Takes a snapshot of the payment as the boxes show it now. Both the sale header and the receipt
// take it through Sale::set_payment.
SalePayment PaymentWindow::payment() const {
  SalePayment p;
  p.due = m_due->text_utf8();
  p.received = m_received->text_utf8();
  p.change = m_change->text_utf8();
  p.kind = m_kind;
  p.remark = m_remark;
  p.reminder_start = m_reminder_start;
  p.reminder_due = m_reminder_due;
  return p;
}

std::string PaymentWindow::order_number() const { return m_till.sale().order_number(); }

// Keeps the dates for payment() and shows them in the two read-only boxes.
void PaymentWindow::set_reminder_dates(const std::string& start, const std::string& due) {
  m_reminder_start = start;
  m_reminder_due = due;
  m_reminder_start_box->set_text(start);
  m_reminder_due_box->set_text(due);
}

void PaymentWindow::create_controls() {
  m_due = make_till_box("编辑框1", this, {320, 16, 264, 50});
  m_received = make_till_box("编辑框2", this, {320, 80, 264, 50});
  m_change = make_till_box("编辑框3", this, {320, 144, 264, 50});
  make_till_label("透明标签1", "总额", this, {224, 16, 90, 50});
  m_kind_label = make_till_label("透明标签2", payment_method_name(m_kind), this, {224, 80, 90, 50});
  make_till_label("透明标签3", "找零", this, {224, 144, 90, 50});
  // Both buttons of a kind share one click. The card kind opens the card payment instead. Its
  // plain button is kept so prepare_payment_window can enable it only for a sale with a member
  // card.
  for (const KindButton& k : kKindButtons) {
    QPushButton* button = make_till_button(k.button, k.caption, this, k.place);
    QPushButton* picture = make_till_button(k.picture, k.caption, this, k.place);
    if (k.kind != PaymentMethod::StoredValueCard) {
      connect_clicks(this, {button, picture}, [this, kind = k.kind] { set_payment_kind(kind); });
    } else {
      m_card_button = button;
      connect_clicks(this, {button, picture}, [this] { open_card_payment(); });
    }
  }
  connect(make_till_button("图形按钮23", "小票备注", this, {704, 144, 96, 48}),
          &QPushButton::clicked, this, &PaymentWindow::open_receipt_remark);
  connect(make_till_button("确定设定提醒日期", "设定提醒日期", this, {16, 16, 192, 48}),
          &QPushButton::clicked, this, &PaymentWindow::open_reminder_dates);
  m_reminder_start_box = make_till_box("提醒日期1", this, {24, 128, 80, 20});
  m_reminder_start_box->setReadOnly(true);
  m_reminder_due_box = make_till_box("提醒日期2", this, {112, 128, 80, 20});
  m_reminder_due_box->setReadOnly(true);
  // The link opens the cash drawer without any sale, using the settings as they are at the click.
  auto* drawer = make_till_label("超级链接框1", "<a href=\"#\">空弹钱箱</a>", this, {64, 160, 96, 32});
  connect(drawer, &QLabel::linkActivated, this, [this] { kick_cash_drawer(m_printer, m_services.settings()); });
  auto* line = new QFrame(this);
  line->setObjectName("标签1");
  line->setGeometry(0, 198, 845, 1);

  auto* panel = new QGroupBox(this);
  panel->setObjectName("分组框1");
  panel->setGeometry(-1, 191, 843, 372);
  m_wechat_picture = make_till_label("图片框2", {}, panel, {16, 56, 192, 192});
  m_alipay_picture = make_till_label("图片框1", {}, panel, {224, 55, 192, 192});
  for (QLabel* l : {m_wechat_picture, m_alipay_picture}) {
    l->setScaledContents(true);
    l->setFrameShape(QFrame::Box);
  }
  make_till_label("透明标签5", "微信在线转账", panel, {16, 252, 192, 24})->setAlignment(Qt::AlignCenter);
  make_till_label("透明标签4", "支付宝在线转账", panel, {224, 252, 192, 24})->setAlignment(Qt::AlignCenter);
  connect_clicks(this,
                 {make_till_button("按钮15", "免单", panel, {16, 303, 192, 45}),
                  make_till_button("图形按钮21", "免单", panel, {16, 303, 192, 45})},
                 [this] { waive_payment_total(); });
  connect_clicks(this,
                 {make_till_button("按钮14", "抹零", panel, {224, 304, 192, 45}),
                  make_till_button("图形按钮22", "抹零", panel, {224, 304, 192, 45})},
                 [this] { round_payment_total(); });
  // The keypad types into the received box.
  make_keypad(panel, {440, 16}, 736, m_received);
  QPushButton* commit = make_till_button("图形按钮11", "确认\n收款", panel, {736, 104, 88, 248});
  auto* divider = new QFrame(panel);
  divider->setObjectName("标签2");
  divider->setGeometry(424, 16, 1, 340);

  // Controls the cashier does not see. The factor box shows the factor last
  // set; what is typed into it is the custom discount's factor.
  m_factor_box = make_till_box("编辑框4", panel, {0, 0, 60, 20});
  // Until a discount is chosen, the box shows m_factor as the window starts with it.
  m_factor_box->setText(qs(m_factor));
  m_factor_box->hide();
  for (const FixedDiscount& d : kFixedDiscounts) {
    QPushButton* button = make_till_button(d.button, d.caption, panel, {});
    button->hide();
    // Each hidden button applies its factor text, as written, to the cart's total.
    connect(button, &QPushButton::clicked, this,
            [this, factor = std::string(d.factor)] { apply_discount_factor(factor); });
  }
  QPushButton* custom = make_till_button("按钮5", "确定", panel, {});
  QPushButton* custom_picture = make_till_button("图形按钮20", "确定", panel, {});
  custom->hide();
  custom_picture->hide();
  connect_clicks(this, {custom, custom_picture}, [this] { apply_custom_discount(); });
  // A hidden second commit button reaches the same commit_sale, so the m_busy guard covers both.
  QPushButton* commit_hidden = make_till_button("按钮16", "收款", this, {});
  commit_hidden->hide();
  connect_clicks(this, {commit, commit_hidden}, [this] { commit_sale(); });
}

void PaymentWindow::connect_controls() {
  connect(m_due, &TextBox::changed, this, &PaymentWindow::show_change_after_due);
  connect(m_received, &TextBox::changed, this, &PaymentWindow::show_change_after_received);
  connect(m_factor_box, &TextBox::changed, this, &PaymentWindow::take_typed_factor);
  // eventFilter handles three things here: a left click selects the text in due, received and
  // factor; focus entering change moves to received; and due leaving focus is shown on the
  // display.
  for (QWidget* w : {static_cast<QWidget*>(m_due), static_cast<QWidget*>(m_received),
                     static_cast<QWidget*>(m_factor_box), static_cast<QWidget*>(m_change)})
    w->installEventFilter(this);
}

void PaymentWindow::prepare_payment_window() {
  m_received->setFocus();
  set_shop_title(*this, m_services.settings(), "收款界面");
  // Received starts equal to the due and selected, so the default is an exact payment the cashier
  // can type over.
  m_due->set_text(m_till.sale().total_due().text());
  m_received->set_text(m_due->text());
  m_received->selectAll();
  // The card button works only when the sale holds a member card number. open_card_payment checks
  // the balance as well.
  m_card_button->setEnabled(!m_till.sale().member_card().empty());
  const ShopSettings settings = m_services.settings();
  const std::pair<QLabel*, std::string> pictures[] = {
      {m_alipay_picture, settings.alipay_picture()}, {m_wechat_picture, settings.wechat_picture()}};
  for (const auto& [box, file] : pictures) {
    QPixmap picture;
    // An empty picture setting, or a file that cannot be read, leaves a null pixmap, which blanks
    // the box.
    if (!file.empty())
      if (auto bytes = read_file_bytes(m_services.session.run_dir / file))
        picture.loadFromData(QByteArray::fromStdString(*bytes));
    box->setPixmap(picture);
  }
}

void PaymentWindow::show_change_after_due() {
  // change_of works from the received and due texts. Both boxes' changed signals end here.
  m_change->set_text(change_of(m_received->text_utf8(), m_due->text_utf8()));
}

void PaymentWindow::show_change_after_received() {
  show_change_after_due();
  // From here only received amounts reach the display. The due goes there when the due box loses
  // focus.
  show_on_display(m_received->text(), lamp::kReceived);
}

void PaymentWindow::show_on_display(const QString& text, int lamp) {
  send_to_display_when_on(display_port(), m_services.messages, m_services.settings(), text.toStdString(), lamp);
}

void PaymentWindow::set_payment_kind(PaymentMethod kind) {
  m_kind = kind;
  m_kind_label->setText(payment_method_name(kind));
}

void PaymentWindow::take_typed_factor(const QString& typed) {
  // The flag is set only while show_factor writes into the box. Without it, that write would be
  // taken as typing and would reset the due.
  if (m_showing_factor) return;
  // Typing a factor starts again from the cart's total.
  m_factor = typed.toStdString();
  // Example: after 9 折 the due reads less than a cart total of 100. Typing 0.8 sets the due back
  // to 100, and the hidden custom button then applies 0.8 to that 100.
  m_due->set_text(m_till.sale().total_due().text());
}

void PaymentWindow::show_factor() {
  m_showing_factor = true;
  m_factor_box->set_text(m_factor);
  m_showing_factor = false;
}

void PaymentWindow::apply_discount_factor(const std::string& factor) {
  // A fixed discount always starts from the cart's total, never from an
  // amount already discounted or rounded.
  m_factor = factor;
  show_factor();
  // Example: with a cart total of 100 and the due already rounded, 8 折 still works from 100, not
  // from the rounded due.
  m_due->set_text(discounted(m_till.sale().total_due().text(), factor));
  // Received follows the due, so the default payment stays exact after a discount.
  m_received->set_text(m_due->text());
}

void PaymentWindow::apply_custom_discount() {
  // A factor that discount_factor_acceptable refuses leaves the due untouched and puts the cashier
  // back in the factor box, text selected.
  if (!discount_factor_acceptable(m_factor)) {
    m_services.toast.show("请输入正确的折扣 0.1到1");
    m_factor_box->setFocus();
    m_factor_box->selectAll();
    return;
  }
  m_due->set_text(discounted(m_due->text_utf8(), m_factor));
  m_received->set_text(m_due->text());
  m_received->setFocus();
  m_received->selectAll();
}

void PaymentWindow::round_payment_total() {
  // rounded_to_whole works on the due's text, and received follows the new due.
  m_due->set_text(rounded_to_whole(m_due->text_utf8()));
  m_received->set_text(m_due->text());
  m_received->setFocus();
}

void PaymentWindow::waive_payment_total() {
  // Only the due changes. Its changed signal recomputes the change against the received amount
  // still shown.
  m_due->set_text("0");
  m_received->setFocus();
}

void PaymentWindow::open_receipt_remark() {
  // A remark window built on the stack for each call and filled with the remark so far.
  QDialog remark(this);
  remark.setObjectName("ReceiptRemarkWindow");
  remark.setWindowTitle(QString());
  remark.resize(368, 48);
  auto* text = make_till_box("编辑框1", &remark, {0, 0, 368, 48});
  auto* ok = make_till_button("按钮1", "确定", &remark, {380, 0, 60, 48});
  text->set_text(m_remark);
  connect(ok, &QPushButton::clicked, &remark, &QDialog::accept);
  connect(text, &QLineEdit::returnPressed, &remark, &QDialog::accept);
  m_services.opener.open_modal(remark);
  // However the remark window closed, the edit is kept.
  m_remark = text->text_utf8();
}

void PaymentWindow::open_reminder_dates() {
  m_services.windows.open(checkout_names::kReminderDateWindow, this);
}

void PaymentWindow::finish_paid_sale(bool customs_stored) {
  // Asked here, so that no receipt is put together and no order picture drawn
  // for nothing.
  if (m_services.settings().ticket_printing_on()) {
    // The payment is set on the sale again here because receipt_data builds the receipt from the
    // sale.
    m_till.sale().set_payment(payment());
    // The receipt's time is the current clock time, not the sale's sending time.
    ReceiptData receipt = receipt_data(m_till.sale(), long_date_time_text(m_services.clock.now()),
                                       m_services.session.cashier, m_services.settings());
    // The receipt's customs note speaks only for a sale that stored the data.
    if (!customs_stored) receipt.customs_phone.clear();
    print_receipt(m_printer, m_services.settings(), receipt, m_till.shop_qr_picture(),
                  m_till.order_qr_picture());
  }
  m_due->setFocus();
  m_till.start_new_sale();
}

void PaymentWindow::sale_sent(const std::string& number_sent, const PaidSale& paid) {
  // Hands the sale what the send reported: the number that was sent, the order number it was
  // stored under, and the unsettled state.
  m_till.sale().sending_learnt(number_sent, paid.outcome.order_number, paid.unsettled);
}

std::string PaymentWindow::sending_time(const std::string& now) {
  return m_till.sale().sending_time(now);
}

void PaymentWindow::end_sale_stored_earlier(const PaidSale& paid) {
  // The sale was already stored by an earlier send. The cashier is told, the unsettled sending is
  // cleared, and a new sale starts without storing again.
  m_services.messages.tell(paid.earlier_stored_text, kNoticeTitle, Icon::Information);
  m_till.sale().set_unsettled_sending(paid.outcome.order_number, std::nullopt);
  // open_card_payment reads this flag to close the window when the card window's send ended the
  // sale this way.
  m_ended_stored_earlier = true;
  m_due->setFocus();
  m_till.start_new_sale();
}

void PaymentWindow::commit_sale() {
  // A second click while the sale is being recorded does nothing.
  ReentryGuard guard(m_busy);
  if (!guard) return;

  const QString due = m_due->text(), received = m_received->text(), change = m_change->text();
  // One view of the settings for the commit's steps; each key is still read
  // from the file as it is now.
  const ShopSettings settings = m_services.settings();
  send_to_display_when_on(display_port(), m_services.messages, settings, change.toStdString(),
                          lamp::kChange);
  m_services.sound.play_wave(sale_chime());
  if (settings.ticket_printing_on()) kick_cash_drawer(m_printer, settings);
  // check_payment sorts the three texts: a missing one is Incomplete, and a received amount below
  // the due is TooLittleReceived.
  const PaymentCheck check =
      check_payment(due.toStdString(), received.toStdString(), change.toStdString());
  if (check == PaymentCheck::Incomplete) {
    m_services.toast.show("数据不得为空！！！");
    return;
  }
  if (check == PaymentCheck::TooLittleReceived) {
    m_services.messages.tell("实收金额少于应付金额，请重新输入实收金额！", kNoticeTitle,
                             Icon::Warning);
    m_received->setFocus();
    m_received->selectAll();
    return;
  }
  // There is only an OK button and the answer is not read: the box holds the commit until the
  // cashier has looked at the amounts.
  m_services.messages.ask("请收银员确认收款信息\r\n总额：" + due.toStdString() + "\r\n实收：" +
                              received.toStdString() + "\r\n找零：" + change.toStdString(),
                          kNoticeTitle, Buttons::Ok, Icon::None);

  Sale& sale = m_till.sale();
  sale.set_payment(payment());
  SaleToSend to_send;
  // The header's time comes from sale.sending_time, which is given the current clock time.
  to_send.header = sale_header(sale, sale.sending_time(now_text(m_services.clock.now())),
                               m_services.session.cashier, settings);
  to_send.lines = &sale.lines();
  // The sale's unsettled earlier sending goes along, which lets the send report that the sale is
  // already stored (earlier_stored).
  to_send.earlier = sale.unsettled_sending();
  const PaidSale paid = send_till_sale_waiting(m_services, to_send);
  if (paid.earlier_stored) {
    end_sale_stored_earlier(paid);
    // m_busy is cleared before accept. m_reset_done is then set, so the destructor does not reset
    // the member a second time.
    guard.release();
    accept();
    m_reset_done = true;
    m_till.reset_member_of_sale();
    return;
  }
  sale_sent(to_send.header.order_number, paid);
  const SaleOutcome& outcome = paid.outcome;
  if (!outcome.ok) {
    // Not stored: the sale stays on screen so the cashier can try again once
    // the cause is fixed. Perhaps stored: the cashier is told so and never
    // asked to take the payment again.
    m_services.messages.tell(
        outcome.unknown ? outcome.error : "本次销售没有保存，请重试：" + outcome.error, "错误",
        Icon::Error);
    // Returning keeps the window and its amounts, and releases m_busy, so the cashier can commit
    // again.
    return;
  }
  // Points are updated only for a loaded member, and only when the store reported a new balance.
  if (m_till.sale().member_loaded() && !outcome.points_after.empty())
    m_till.sale().set_member_points(outcome.points_after);
  // customs_stored decides whether the receipt keeps the customs phone.
  finish_paid_sale(outcome.customs_stored);
  guard.release();
  accept();
  // Once: the window's destruction does not reset the member again.
  m_reset_done = true;
  m_till.reset_member_of_sale();
}

void PaymentWindow::open_card_payment() {
  if (m_busy) return;
  const Sale& sale = m_till.sale();
  const std::optional<SaleMember>& member = sale.member();
  // The received amount counts only with its whole part here.
  const double received = std::trunc(text_to_number(m_received->text_utf8()));
  // Example: balance 50 and received 49.8 leave 1 above zero once the whole part 49 is taken, so
  // the card may pay. Received 50 leaves 0 and is refused.
  if (sale.member_card().empty() || !member || !above_zero(member->balance.value() - received)) {
    m_services.toast.show("没有读取到会员卡信息或卡内余额不足，无法使用此扣费功能！", 700);
    return;
  }
  if (m_services.messages.ask("您确定要使用 会员卡 充值吗？", kNoticeTitle, Buttons::YesNo,
                              Icon::Question) != answer::kYes)
    return;

  // While the card window is open the sale is not committed from here.
  ReentryGuard guard(m_busy);

  set_payment_kind(PaymentMethod::StoredValueCard);
  // While the card pays, the received box holds a word, not an amount, and the change is 0.
  m_received->set_text("会员卡扣款");
  m_change->set_text("0");
  bool paid = false;
  {
    // The card window is given this window as well as the services. Its paid() reports whether the
    // card was charged.
    CardPaymentWindow card_window(m_services, *this);
    m_services.opener.open_modal(card_window);
    paid = card_window.paid();
  }
  // A card payment, or a send that found the sale already stored, ends the sale: the window closes
  // and the member is reset.
  if (paid || m_ended_stored_earlier) {
    if (paid) show_on_display(m_change->text(), lamp::kChange);
    guard.release();
    accept();
    m_till.reset_member_of_sale();
    return;
  }
  // Closed without paying: back to cash, so that a commit from here cannot
  // store a card sale that took nothing from the card.
  set_payment_kind(PaymentMethod::Cash);
  // Received goes back to the due, as when the window opened.
  m_received->set_text(m_due->text());
  m_received->setFocus();
  m_received->selectAll();
}

bool PaymentWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease &&
      (watched == m_due || watched == m_received || watched == m_factor_box)) {
    // Only a left release selects the whole text of these boxes.
    if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      static_cast<QLineEdit*>(watched)->selectAll();
  } else if (event->type() == QEvent::FocusIn && watched == m_change) {
    // The change is never typed into: focus arriving there is passed to received.
    m_received->setFocus();
  } else if (event->type() == QEvent::FocusOut && watched == m_due && !m_busy &&
             result() != QDialog::Accepted) {
    // The commit shows the change first; the box loses its focus after that
    // (the please-wait window, the closing of a paid sale's window), and the
    // change must stay on the display for the customer.
    show_on_display(m_due->text(), lamp::kDue);
  }
  // Every event still goes on to the dialog's own filter, so none is held back here.
  return QDialog::eventFilter(watched, event);
}

}  // namespace kasvel
