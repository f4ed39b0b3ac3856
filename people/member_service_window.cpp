#include "member_service_window.h"

#include "clock.h"
#include "first_read.h"
#include "look_up_failure.h"
#include "member_accounts.h"
#include "numbers.h"
#include "people_window_names.h"
#include "qr_image.h"
#include "qt_text.h"
#include "reentry_guard.h"
#include "services.h"
#include "shop_settings.h"
#include "text_box.h"
#include "ticket_layout.h"
#include "till_member.h"
#include "till_widgets.h"
#include "window_parts.h"
#include "window_read.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace kasvel {
namespace {

constexpr const char* kPlaceholder = "```";


// The same recharge pressed again: the member, the amounts and the kind.
bool same_recharge(const AccountChange& a, const AccountChange& b) {
  return a.member_id == b.member_id && a.typed_amounts == b.typed_amounts && a.log && b.log &&
         a.log->card == b.log->card && a.log->event == b.log->event;
}

// The member boxes, the field of the member held each shows and its caption.
struct MemberBox {
  const char* box;
  std::string Member::*field;
  const char* caption;
  const char* initial;
};
const MemberBox kMemberBoxes[] = {
    {"编辑框2", &Member::card, "会员卡号：", ""},
    {"编辑框3", &Member::balance, "卡内余额：", ""},
    {"编辑框4", &Member::points, "卡内积分：", ""},
    {"编辑框5", &Member::member_class, "会员折扣：", ""},
    {"编辑框6", &Member::name, "会员姓名：", kPlaceholder},
    {"编辑框7", &Member::phone, "联系手机：", kPlaceholder},
    {"编辑框8", &Member::id_number, "身 份 证：", kPlaceholder},
    {"编辑框9", &Member::address, "联系地址：", kPlaceholder},
};

constexpr const char* kServiceStyle = R"(
QDialog { background: #f4f7fb; }
QLineEdit, QComboBox { font-size: 18px; }
QLabel { font-size: 17px; }
QPushButton { font-size: 17px; }
QGroupBox { font-size: 17px; }
#图形按钮20, #图形按钮21 { background: #2f7d32; color: white; font-weight: bold; }
#图形按钮11 { background: #d9352b; color: white; font-weight: bold; }
)";

}  // namespace

MemberServiceWindow::MemberServiceWindow(Services& services, TillMember* till, QWidget* parent)
    : QDialog(parent), m_services(services), m_till(till), m_print_unit(services.printer) {
  setObjectName("MemberServiceWindow");
  setFixedSize(880, 660);
  setStyleSheet(kServiceStyle);
  create_controls();
  connect_controls();

  set_shop_title(*this, m_services.settings(), "管理会员(单一操作)");
  m_search->setFocus();
  const std::string card = m_till ? m_till->member_card() : std::string();
  if (!card.empty()) {
    // The member of the sale is looked up once the window is on screen; the
    // card shows at once. Until it has been read, closing hands nobody back
    // in their place.
    m_search->set_text(card);
    m_sale_member_unread = true;
    read_once_shown(*this, [this, card, member_id = m_till->member_id()] {
      show_member_of_sale(card, member_id);
    });
  } else {
    m_search->set_text(QString());
  }
  new_document_number();
}

void MemberServiceWindow::create_controls() {
  m_mode = new QComboBox(this);
  m_mode->setObjectName("组合框1");
  // Each entry keeps the look-up it chooses: its caption only names it.
  m_mode->addItem("会员卡", static_cast<int>(MemberSearch::Card));
  m_mode->addItem("手机号", static_cast<int>(MemberSearch::Phone));
  m_mode->addItem("身份证", static_cast<int>(MemberSearch::IdNumber));
  m_mode->setGeometry(16, 16, 100, 40);
  m_search = make_till_box("编辑框1", this, {124, 16, 326, 40});
  // The plain search and clear buttons lie outside the visible area; the
  // picture buttons are the ones the cashier presses.
  m_search_buttons.plain = make_till_button("按钮2", "搜索", this, {-400, 16, 90, 40});
  m_clear_buttons.plain = make_till_button("按钮1", "清空", this, {-300, 16, 90, 40});
  m_search_buttons.picture = make_till_button("图形按钮15", "搜索", this, {470, 16, 110, 40});
  m_clear_buttons.picture = make_till_button("图形按钮16", "清空", this, {590, 16, 110, 40});

  int y = 72;
  for (const MemberBox& m : kMemberBoxes) {
    make_till_label({}, QString::fromUtf8(m.caption), this, {16, y, 104, 40});
    TextBox* b = make_till_box(m.box, this, {120, y, 330, 40});
    b->setReadOnly(true);
    b->set_text(m.initial);
    m_member_boxes.emplace_back(b, m.field);
    y += 52;
  }
  make_till_label({}, "单据号：", this, {16, 492, 80, 28});
  m_document = make_till_label("标签1", {}, this, {96, 492, 354, 28});
  // The temporary card's picture, which the cashier does not see.
  m_qr_picture = make_till_label("图片框2", {}, this, {16, 530, 120, 120});
  m_qr_picture->setScaledContents(true);
  m_qr_picture->hide();

  auto* panel = new QGroupBox("会员充值", this);
  panel->setObjectName("分组框1");
  panel->setGeometry(470, 64, 394, 514);
  make_till_label({}, "充值：￥", panel, {16, 32, 96, 36});
  m_amount = make_till_box("编辑框11", panel, {112, 32, 256, 36});
  make_till_label({}, "送：￥", panel, {16, 76, 96, 36});
  m_bonus = make_till_box("编辑框12", panel, {112, 76, 256, 36});
  m_bonus->set_text("0.00");
  make_till_label({}, "充值后：￥", panel, {16, 120, 96, 36});
  m_new_balance = make_till_box("编辑框10", panel, {112, 120, 256, 36});
  m_new_balance->setReadOnly(true);
  m_new_balance->setFocusPolicy(Qt::NoFocus);
  make_keypad(panel, {16, 168}, 280, m_amount);
  m_cash_buttons.plain = make_till_button("按钮7", "现金充值", panel, {280, 256, 88, 120});
  m_cash_buttons.picture = make_till_button("图形按钮20", "现金\n充值", panel, {280, 256, 88, 120});
  m_unionpay_buttons.plain = make_till_button("按钮6", "银联充值", panel, {280, 384, 88, 118});
  m_unionpay_buttons.picture =
      make_till_button("图形按钮21", "银联\n充值", panel, {280, 384, 88, 118});

  // Each plain button lies beneath the picture button the cashier presses.
  m_history_plain = make_till_button("按钮3", "历史", this, {16, 592, 104, 50});
  m_history_picture = make_till_button("图形按钮17", "消费历史", this, {16, 592, 104, 50});
  m_recharge_buttons.plain = make_till_button("按钮4", "充值", this, {128, 592, 104, 50});
  m_recharge_buttons.picture = make_till_button("图形按钮18", "充值", this, {128, 592, 104, 50});
  m_points_buttons.plain = make_till_button("按钮5", "兑换", this, {240, 592, 104, 50});
  m_points_buttons.picture = make_till_button("图形按钮19", "积分兑换", this, {240, 592, 104, 50});
  m_temporary_card = make_till_button("图形按钮22", "临时会员卡", this, {352, 592, 130, 50});
  m_use_at_till = make_till_button("图形按钮11", "会员卡收银", this, {664, 592, 200, 50});
  m_history_plain->setEnabled(false);
}

void MemberServiceWindow::connect_controls() {
  connect_clicks(this, m_search_buttons, [this] { look_up_member(); });
  connect_clicks(this, m_clear_buttons, [this] { clear_member_boxes(); });
  connect_clicks(this, {m_history_plain, m_history_picture}, [this] { open_purchase_history(); });
  connect_clicks(this, m_recharge_buttons, [this] { focus_recharge_amount(); });
  connect_clicks(this, m_points_buttons, [this] { open_points_panel(); });
  connect_clicks(this, m_cash_buttons, [this] { recharge_member(RechargeKind::Cash); });
  connect_clicks(this, m_unionpay_buttons, [this] { recharge_member(RechargeKind::UnionPay); });
  connect(m_temporary_card, &QPushButton::clicked, this, [this] { print_temporary_member_card(); });
  connect(m_use_at_till, &QPushButton::clicked, this, [this] { use_at_till(); });

  connect(m_amount, &TextBox::changed, this, [this] { update_new_balance(); });
  connect(m_bonus, &TextBox::changed, this, [this] { update_new_balance(); });
  connect(m_mode, &QComboBox::activated, this, [this] { select_search_text(); });
  // The member boxes only show; the focus goes back to the search box.
  for (const auto& [box, field] : m_member_boxes) box->installEventFilter(this);
  m_amount->installEventFilter(this);
  m_bonus->installEventFilter(this);
}

bool MemberServiceWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_amount || watched == m_bonus) {
    if (event->type() == QEvent::MouseButtonRelease) static_cast<TextBox*>(watched)->selectAll();
  } else if (event->type() == QEvent::FocusIn) {
    m_search->setFocus();
  }
  return QDialog::eventFilter(watched, event);
}

void MemberServiceWindow::select_search_text() {
  m_search->setFocus();
  m_search->selectAll();
}

void MemberServiceWindow::show_member(const Member& member) {
  m_member = member;
  fill_member_boxes();
}

void MemberServiceWindow::fill_member_boxes() {
  for (const auto& [box, field] : m_member_boxes) box->set_text(m_member.*field);
  m_history_plain->setEnabled(!shown_card().empty());
}

void MemberServiceWindow::show_card_in_search() {
  m_search->set_text(shown_card());
  m_mode->setCurrentIndex(0);
}

void MemberServiceWindow::look_up_member() { search_member(); }

Found MemberServiceWindow::search_member() {
  Found found = Found::No;
  if (m_mode->currentIndex() >= 0) {
    const auto mode = static_cast<MemberSearch>(m_mode->currentData().toInt());
    const DbHandle db = m_services.databases.store_db.get();
    // The cashier waits at the till: answered or told within seconds.
    const DbTimeLimit limit(kDbLookUpLimits);
    const std::string text = m_search->text_utf8();
    const MemberLookup lookup = read_waiting(m_services, [&] { return find_member(db, mode, text); });
    if (lookup.found == Found::Failed) {
      tell_look_up_failed(db);
      return Found::Failed;
    }
    if (lookup.found == Found::Yes) {
      show_member(lookup.member);
      // The cashier chose whom the sale gets.
      m_sale_member_unread = false;
    }
    found = lookup.found;
  }
  show_card_in_search();
  return found;
}

void MemberServiceWindow::tell_look_up_failed(const DbHandle& db) {
  // Not "no such member": the database did not answer. What was typed
  // stays, chosen, for another search once it answers, and so does the
  // member shown. A look-up as the window opens is told once it is up.
  tell_look_up_failure(*this, m_services.messages, "会员", db);
  select_search_text();
}

// A look-up by card could find another member of that card: the row id
// names the member shown.
void MemberServiceWindow::refresh_shown_member() {
  const DbHandle db = m_services.databases.store_db.get();
  const DbTimeLimit limit(kDbLookUpLimits);
  const std::string id = m_member.id;
  const MemberLookup found = read_waiting(m_services, [&] { return find_member_by_id(db, id); });
  if (found.found == Found::Failed) {
    tell_look_up_failed(db);
    return;
  }
  if (found.found == Found::Yes) show_member(found.member);
  show_card_in_search();
}

void MemberServiceWindow::show_member_of_sale(const std::string& card,
                                              const std::string& member_id) {
  m_search->set_text(card);
  // Another member may hold the same card: closing hands the shown member
  // back to the till, which must stay the member of the sale.
  const DbHandle db = m_services.databases.store_db.get();
  CardHolderLookup found;
  {
    const DbTimeLimit limit(kDbLookUpLimits);
    found = read_waiting(m_services, [&] { return find_card_holder(db, card, member_id); });
  }
  if (found.result == CardHolder::Failed) {
    m_sale_member_unread = true;
    tell_look_up_failed(db);
    return;
  }
  if (found.result != CardHolder::One) {
    // No holder the till knows: the window's own look-up, which shows the
    // first of several (the cashier then sees whom).
    m_sale_member_unread = search_member() == Found::Failed;
    return;
  }
  m_sale_member_unread = false;
  show_member(found.member);
  show_card_in_search();
}

void MemberServiceWindow::clear_member_boxes() {
  m_search->set_text(QString());
  m_member = Member{};
  // Cleared on purpose: the sale goes to an ordinary customer.
  m_sale_member_unread = false;
  fill_member_boxes();
  m_search->setFocus();
}

std::string MemberServiceWindow::shown_card() const { return m_member.card; }

std::string MemberServiceWindow::shown_member_id() const {
  // A member without a card number is no member to act on.
  return shown_card().empty() ? std::string() : m_member.id;
}

ShownMember MemberServiceWindow::shown() const {
  ShownMember out;
  if (!shown_card().empty()) out.member = m_member;
  out.recharge = m_amount->text_utf8();
  out.bonus = m_bonus->text_utf8();
  out.document = m_document_number;
  return out;
}

void MemberServiceWindow::hand_member_to_cashier() {
  // No member shown here because the sale's member could not be read is
  // not the cashier's choice of an ordinary customer: the sale keeps them.
  if (m_sale_member_unread) return;
  if (m_till) m_till->hand_over_member(shown_card(), shown_member_id());
}

void MemberServiceWindow::use_at_till() { accept(); }

void MemberServiceWindow::done(int result) {
  // A recharge or print being stored finishes first.
  if (m_busy) return;
  QDialog::done(result);
  hand_member_to_cashier();
}

bool MemberServiceWindow::member_shown() {
  if (!shown_card().empty()) return true;
  m_services.toast.show("没有获取到会员信息！");
  return false;
}

void MemberServiceWindow::new_document_number() {
  show_document_number(document_number(m_services.clock.now()));
}

void MemberServiceWindow::show_document_number(std::string number) {
  m_document_number = std::move(number);
  m_document->setText(qs(m_document_number));
}

void MemberServiceWindow::focus_recharge_amount() {
  if (!member_shown()) return;
  m_amount->setFocus();
}

void MemberServiceWindow::open_purchase_history() {
  if (!member_shown()) return;
  m_services.windows.open(people_names::kMemberPurchasesWindow, this);
}

void MemberServiceWindow::open_points_panel() {
  if (!member_shown()) return;
  new_document_number();
  m_services.windows.open(people_names::kMemberPointsWindow, this);
}

void MemberServiceWindow::update_new_balance() {
  m_new_balance->set_text(
      coming_balance_text(m_member.balance, m_amount->text_utf8(), m_bonus->text_utf8()));
}

void MemberServiceWindow::recharge_member(RechargeKind kind) {
  const ReentryGuard hold(m_busy);
  if (!hold) return;
  if (!member_shown()) return;
  new_document_number();
  const std::string amount = m_amount->text_utf8();
  const std::string bonus = m_bonus->text_utf8();
  switch (recharge_fault(amount, bonus)) {
    case RechargeFault::None: break;
    case RechargeFault::Amount:
      m_services.toast.show("请输入要充值的金额！");
      m_amount->setFocus();
      return;
    case RechargeFault::Bonus:
      m_services.toast.show("赠送金额必须是数字！");
      m_bonus->setFocus();
      m_bonus->selectAll();
      return;
  }
  // A number with more digits than a stored balance keeps would be counted
  // as another amount than the one typed.
  for (const auto& [typed, name] : {std::pair{&amount, "充值金额"}, std::pair{&bonus, "赠送金额"}}) {
    if (number_fits_stored_text(*typed)) continue;
    m_services.toast.show(std::string(name) + "的有效数字超过13位，无法准确保存！", 500);
    return;
  }
  const std::string card = shown_card();
  if (m_services.messages.ask(recharge_question(card), kNoticeTitle, Buttons::YesNo,
                              Icon::Question) != answer::kYes)
    return;

  AccountChange change;
  change.member_id = shown_member_id();
  change.balance_change = recharge_total(amount, bonus);
  change.typed_amounts = {amount, bonus};
  change.log = MemberLogEntry{m_services.session.cashier,
                              m_document_number,
                              now_text(m_services.clock.now()),
                              m_member.name,
                              card,
                              m_member.member_class,
                              amount,
                              bonus,
                              recharge_event_text(kind)};
  if (m_unsettled_recharge && same_recharge(*m_unsettled_recharge, change)) {
    change = *m_unsettled_recharge;
    show_document_number(change.log->document);
  }
  m_unsettled_recharge.reset();
  AccountOutcome outcome;
  {
    // Stored as a sale is: the windows are served while it waits on the
    // network.
    const DbHandle db = m_services.databases.store_db;
    PleaseWait wait(m_services.please_wait, m_services.databases);
    wait.run_serving_windows([&] { outcome = change_member_account(db, change); });
  }
  if (outcome.result == AccountResult::Inexact) {
    // Nothing stored; what was typed stays to be corrected.
    m_services.toast.show("充值后的余额超出可准确保存的位数，余额没有改动！", 500);
    return;
  }
  if (outcome.result == AccountResult::Unknown) {
    // The connection went while the recharge was committed: it may be
    // stored. The amounts stay; pressed again, the same recharge is sent
    // and stored at most once.
    m_unsettled_recharge = change;
    m_unsettled_recharge->earlier_sent_on = outcome.sent_on;
    m_services.messages.tell("无法确认余额充值是否成功！金额已保留：连接恢复后请再按一次充值，"
                             "同一笔充值不会重复入账。",
                             kNoticeTitle, Icon::Warning);
    return;
  }
  if (outcome.ok()) refresh_shown_member();
  m_amount->set_text(QString());
  m_bonus->set_text("0.00");
  m_services.toast.show(outcome.ok() ? "余额充值成功！" : "余额充值失败！");
}

void MemberServiceWindow::print_temporary_member_card() {
  const ReentryGuard hold(m_busy);
  if (!hold) return;
  if (!member_shown()) return;
  if (m_services.messages.ask("是否打印临时会员卡？", kNoticeTitle, Buttons::YesNo,
                              Icon::Question) != answer::kYes)
    return;
  if (!m_services.settings().ticket_printing_on()) return;
  const QByteArray picture = make_qr_image(shown_card(), 0, 4, 1.0);
  QPixmap pixmap;
  pixmap.loadFromData(picture);
  m_qr_picture->setPixmap(pixmap);

  TemporaryCardTexts texts;
  texts.shop_name = m_services.settings().shop_name();
  texts.cashier = m_services.session.cashier;
  texts.time = long_date_time_text(m_services.clock.now());
  texts.custom[0] = m_services.settings().custom_content(1);
  texts.custom[1] = m_services.settings().custom_content(2);
  texts.custom[2] = m_services.settings().custom_content(3);
  texts.service_phone = m_services.settings().service_phone();
  texts.hotline = m_services.settings().joining_hotline();
  if (!start_small_ticket_job(m_print_unit, m_services.settings())) return;
  print_picture(m_print_unit, picture, 95, 1, 238, 238);
  for (const std::string& line : temporary_card_lines(texts)) print_lines(m_print_unit, line);
  end_print_job(m_print_unit);
}

}  // namespace kasvel
