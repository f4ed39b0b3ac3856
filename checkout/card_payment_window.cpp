#include "card_payment_window.h"

#include "qt_text.h"
#include "sale_rules.h"
#include "database.h"
#include "first_read.h"
#include "look_up_failure.h"
#include "members.h"
#include "numbers.h"
#include "reentry_guard.h"
#include "sale_records.h"
#include "shop_settings.h"
#include "sql_quote.h"
#include "text_box.h"
#include "till_widgets.h"
#include "window_parts.h"
#include "window_read.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace kasvel {
namespace {

// The member boxes in the order they are made, the field of the member each
// shows and the row it stands in. The row id (xzhyid6) is kept without being
// shown.
struct MemberBox {
  const char* box;
  std::string Member::*field;
  const char* caption;
  int row;
};
const MemberBox kMemberBoxes[8] = {
    {"编辑框2", &Member::card, "会员卡号：", 0},
    {"编辑框5", &Member::member_class, "会员折扣：", 3},
    {"编辑框6", &Member::name, "会员姓名：", 4},
    {"编辑框7", &Member::phone, "联系手机：", 5},
    {"编辑框3", &Member::balance, "卡内余额：", 1},
    {"编辑框4", &Member::points, "卡内积分：", 2},
    {"编辑框8", &Member::id_number, "身 份 证：", 6},
    {"编辑框9", &Member::address, "联系地址：", 7},
};

constexpr const char* kStyle = R"(
QDialog { background: #f4f7fb; }
QLineEdit { font-size: 20px; }
QLabel { font-size: 18px; }
QPushButton { font-size: 18px; }
#图形按钮11 { background: #d9352b; color: white; font-size: 26px; font-weight: bold; }
)";

}  // namespace

CardPaymentWindow::CardPaymentWindow(Services& services, CardPaymentHost& payment, QWidget* parent)
    : BusyDialog(parent), m_services(services), m_payment(payment) {
  setObjectName("CardPaymentWindow");
  resize(843, 587);
  setStyleSheet(kStyle);
  create_controls();
  connect_controls();
  prepare_card_payment_window();
}

CardPaymentWindow::~CardPaymentWindow() { m_payment.show_member_again(); }

void CardPaymentWindow::create_controls() {
  make_till_label("透明标签1", "会员卡号：", this, {16, 16, 104, 40});
  m_card = make_till_box("编辑框1", this, {120, 16, 344, 40});
  m_clear = make_till_button("按钮1", "清空", this, {472, 16, 80, 40});
  m_clear_picture = make_till_button("图形按钮15", "清空", this, {584, 16, 80, 40});
  m_search = make_till_button("按钮2", "搜索", this, {672, 16, 152, 40});
  m_search_picture = make_till_button("图形按钮16", "搜索", this, {672, 16, 152, 40});

  auto* panel = new QGroupBox(this);
  panel->setObjectName("分组框1");
  panel->setGeometry(456, 64, 384, 496);
  for (std::size_t i = 0; i < std::size(kMemberBoxes); ++i) {
    const MemberBox& m = kMemberBoxes[i];
    const int y = 72 + 56 * m.row;
    make_till_label({}, QString::fromUtf8(m.caption), this, {16, y, 104, 40});
    m_member_boxes[i] = make_till_box(m.box, this, {120, y, 328, 40});
    m_member_boxes[i]->setReadOnly(true);
  }
  make_till_label("透明标签10", "余额扣款：", panel, {16, 32, 104, 40});
  m_amount = make_till_box("编辑框11", panel, {120, 32, 248, 40});
  // What the card keeps after the deduction, for the cashier to see before
  // deducting.
  make_till_label({}, "扣后余额：", panel, {16, 74, 104, 32});
  m_balance_after = make_till_box("编辑框10", panel, {120, 74, 248, 32});
  m_balance_after->setReadOnly(true);
  make_keypad(panel, {16, 112}, 280, m_card);
  m_pay = make_till_button("图形按钮11", "确认\n扣款", panel, {280, 200, 88, 248});
}

void CardPaymentWindow::connect_controls() {
  connect(m_amount, &TextBox::changed, this, &CardPaymentWindow::show_balance_after_deduction);
  connect_clicks(this, {m_clear, m_clear_picture}, [this] { clear_card_member_boxes(); });
  connect_clicks(this, {m_search, m_search_picture}, [this] { look_up_card_member(); });
  connect(m_pay, &QPushButton::clicked, this, &CardPaymentWindow::pay_with_member_card);
  // The member boxes show what the look-up found; the focus stays with the
  // card box.
  for (TextBox* shown : m_member_boxes) shown->installEventFilter(this);
  m_balance_after->installEventFilter(this);
}

void CardPaymentWindow::prepare_card_payment_window() {
  set_shop_title(*this, m_services.settings(), "会员扣款");
  const std::string card = m_payment.sale_to_pay().member_card();
  m_card->setFocus();
  if (card.empty()) {
    m_card->set_text(QString());
    return;
  }
  m_card->set_text(card);
  m_amount->set_text(m_payment.payment().due.text());
  // The member of the sale's card is looked up once the window is up.
  read_once_shown(*this, [this] { look_up_card_member(); });
}

void CardPaymentWindow::show_member(const Member& member) {
  m_member = member;
  for (std::size_t i = 0; i < std::size(kMemberBoxes); ++i)
    m_member_boxes[i]->set_text(m_member.*kMemberBoxes[i].field);
  show_balance_after_deduction();
}

void CardPaymentWindow::look_up_card_member() {
  DbHandle db = m_services.databases.store_db.get();
  // A card shared by several members stands for the member of the sale
  // when they are one of them; otherwise for none of them, since only the
  // member of the sale can be charged.
  const std::string card = m_card->text_utf8();
  const std::string member_id = m_payment.sale_to_pay().member_id();
  const CardHolderLookup found = read_waiting(m_services, [&] {
    const DbTimeLimit limit(kDbLookUpLimits);
    return find_card_holder(db, card, member_id);
  });
  // A card that finds no member (or a look-up that failed) must not leave an
  // earlier member in the boxes to be charged instead.
  show_member(found.result == CardHolder::One ? found.member : Member{});
  // Not "no such card": the database did not answer. At opening the
  // window is told once it is up; the card stays in its box.
  if (found.result == CardHolder::Failed)
    tell_look_up_failure(*this, m_services.messages, "会员", db);
}

void CardPaymentWindow::clear_card_member_boxes() {
  m_card->set_text(QString());
  show_member(Member{});
  m_card->setFocus();
}

void CardPaymentWindow::show_balance_after_deduction() {
  m_balance_after->set_text(
      number_text(text_to_number(m_member.balance) - text_to_number(m_amount->text_utf8())));
}

void CardPaymentWindow::pay_with_member_card() {
  // A second click while the charge is being stored does nothing.
  if (m_paid) return;
  ReentryGuard guard(m_busy);
  if (!guard) return;

  show_balance_after_deduction();
  const QString amount = m_amount->text();
  if (amount.isEmpty()) {
    m_services.toast.show("请输入要扣款的金额！");
    return;
  }
  // One whole number and nothing else: "12abc" would be charged as 12 and
  // stored as typed.
  const std::string typed = amount.toStdString();
  if (!text_is_number(typed) || !above_zero(text_to_number(typed))) {
    m_services.toast.show("扣款金额必须是大于0的数字！", 500);
    m_amount->setFocus();
    m_amount->selectAll();
    return;
  }
  // More digits than a stored balance keeps: the balance left would be
  // stored rounded.
  if (!number_fits_stored_text(typed)) {
    m_services.toast.show("扣款金额的有效数字超过13位，无法准确保存！", 500);
    m_amount->setFocus();
    m_amount->selectAll();
    return;
  }
  // Only the member of the sale is charged: the card looked up here must be
  // the card of the member loaded at the till.
  const Sale& of_payment = m_payment.sale_to_pay();
  const auto found = sql_id(m_member.id);
  const auto of_sale = sql_id(of_payment.member_id());
  if (!found || !of_sale || *found != *of_sale) {
    m_services.messages.tell("没有读取到本单会员的会员卡信息，请搜索本单会员的卡号后再扣款！",
                             kNoticeTitle, Icon::Warning);
    m_card->setFocus();
    return;
  }
  if (m_services.messages.ask("您确定要给会员[" + m_member.card + "]扣款吗？",
                              kNoticeTitle, Buttons::YesNo, Icon::Question) != answer::kYes)
    return;

  SaleToSend to_send;
  SaleHeader& sale = to_send.header;
  sale = sale_header(of_payment, m_payment.sending_time(now_text(m_services.clock.now())),
                     m_services.session.cashier, m_services.settings());
  sale.amount = amount.toStdString();
  sale.payment_kind = "会员卡扣款付款";
  // The card payment sets no reminder.
  sale.reminder_start.clear();
  sale.reminder_due.clear();
  sale.add_points = m_services.settings().card_payment_earns_points();
  to_send.lines = &of_payment.lines();
  to_send.charge = CardCharge{amount.toStdString()};
  to_send.earlier = of_payment.unsettled_sending();
  const PaidSale paid = send_till_sale_waiting(m_services, to_send);
  if (paid.earlier_stored) {
    // Nothing was charged now: the card paid for the sale stored before, or
    // that sale was paid otherwise.
    m_payment.end_sale_stored_earlier(paid);
    guard.release();
    accept();
    return;
  }
  m_payment.sale_sent(sale.order_number, paid);
  const SaleOutcome& outcome = paid.outcome;
  if (!outcome.ok) {
    // Nothing was stored: the card, the cart and the member stay as they
    // were, so the cashier can correct the amount or pay otherwise. A charge
    // that may be stored is said to be so, never to be tried again.
    m_services.messages.tell(
        outcome.unknown ? outcome.error : "余额扣款失败！" + outcome.error + "，本次销售没有保存。",
        "错误", Icon::Error);
    return;
  }
  m_services.toast.show("余额扣款成功！");
  m_paid = true;
  // The receipt shows the balance and points after this payment.
  m_payment.show_member_again();
  m_payment.finish_paid_sale(outcome.customs_stored);
  guard.release();
  accept();
}

bool CardPaymentWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && watched != m_card && watched != m_amount)
    m_card->setFocus();
  return QDialog::eventFilter(watched, event);
}
}  // namespace kasvel
