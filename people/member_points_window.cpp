/*
 * Lets the cashier add points to, or deduct points from, the member shown by another window,
 * reached through MemberOnShow. A press of either button runs adjust_member_points under a reentry
 * guard. store_points_change then checks the typed value, asks for confirmation, builds one
 * account change with its log row and stores it while the windows are served. After that it
 * refreshes the shown member and prints the ticket. The panel closes only when the change was
 * stored, and done ignores a close while m_busy is set.
 */
#include "member_points_window.h"

#include "clock.h"
#include "member_accounts.h"
#include "member_on_show.h"
#include "numbers.h"
#include "please_wait.h"
#include "reentry_guard.h"
#include "services.h"
#include "shop_settings.h"
#include "text_box.h"
#include "ticket_layout.h"
#include "till_widgets.h"
#include "toast_window.h"
#include "window_parts.h"

#include <utility>

namespace kasvel {
namespace {


constexpr const char* kPointsStyle = R"(
QDialog { background: #f4f7fb; }
QLineEdit { font-size: 20px; }
QLabel, QPushButton { font-size: 17px; }
#图形按钮1 { background: #2f7d32; color: white; font-weight: bold; }
#图形按钮2 { background: #d9352b; color: white; font-weight: bold; }
)";

}  // namespace

MemberPointsWindow::MemberPointsWindow(Services& services, MemberOnShow& shown, QWidget* parent)
    : QDialog(parent), m_services(services), m_shown(shown) {
  setObjectName("MemberPointsWindow");
  setFixedSize(420, 170);
  setStyleSheet(kPointsStyle);
  create_controls();
  set_shop_title(*this, m_services.settings(), "会员积分操作面板");
  m_value->setFocus();
}

void MemberPointsWindow::create_controls() {
  make_till_label({}, "积分数值：", this, {20, 24, 100, 44});
  m_value = make_till_box("编辑框1", this, {120, 24, 280, 44});
  // The plain buttons lie beneath the picture buttons the cashier presses.
  QPushButton* add = make_till_button("按钮2", "增加", this, {20, 96, 180, 52});
  QPushButton* add_picture = make_till_button("图形按钮1", "增加积分", this, {20, 96, 180, 52});
  QPushButton* deduct = make_till_button("按钮1", "扣除", this, {220, 96, 180, 52});
  QPushButton* deduct_picture = make_till_button("图形按钮2", "扣除积分", this, {220, 96, 180, 52});
  // Both buttons of a kind lead to the same call, so a press of either stores at most one change.
  connect_clicks(this, {add, add_picture}, [this] { adjust_member_points(PointsKind::Add); });
  connect_clicks(this, {deduct, deduct_picture},
                 [this] { adjust_member_points(PointsKind::Deduct); });
}

void MemberPointsWindow::adjust_member_points(PointsKind kind) {
  bool stored = false;
  {
    // Held through the toast: a second press while it shows would store the
    // change twice.
    const ReentryGuard hold(m_busy);
    if (!hold) return;
    stored = store_points_change(kind);
  }
  // accept runs only after the guard has released m_busy; called inside the block, done would
  // ignore it and the panel would stay open.
  if (stored) accept();
}

bool MemberPointsWindow::store_points_change(PointsKind kind) {
  // A new document number is taken at every press, before any check, so a press that fails a check
  // or is answered No still replaces the shown number.
  m_shown.new_document_number();
  const std::string value = m_value->text_utf8();
  if (!points_value_valid(value)) {
    m_services.toast.show("请输入要操作的金额！");
    m_value->setFocus();
    return false;
  }
  // A number with more digits than stored points keep would be counted as
  // another number than the one typed.
  if (!number_fits_stored_text(value)) {
    m_services.toast.show("积分数值的有效数字超过13位，无法准确保存！", 500);
    m_value->setFocus();
    return false;
  }
  // The member, document, recharge and bonus are taken once here, so the change and its log row
  // name the same member id and card.
  const ShownMember shown = m_shown.shown();
  const Member& member = shown.member;
  if (m_services.messages.ask(points_question(kind, member.card), kNoticeTitle, Buttons::YesNo,
                              Icon::Question) != answer::kYes)
    return false;

  AccountChange change;
  change.member_id = member.id;
  // Deduct negates the value: "5" stores -5.
  change.points_change = points_change(kind, value);
  change.typed_amounts = {value};
  change.log = MemberLogEntry{m_services.session.cashier,
                              shown.document,
                              long_date_time_text(m_services.clock.now()),
                              member.name,
                              member.card,
                              member.member_class,
                              shown.recharge,
                              shown.bonus,
                              points_event_text(kind, value)};
  AccountOutcome outcome;
  {
    // Stored as a sale is: the windows are served while it waits on the
    // network.
    const DbHandle db = m_services.databases.store_db;
    // The wait is scoped to this block, so it ends as soon as the store returns, before any
    // message or toast below.
    PleaseWait wait(m_services.please_wait, m_services.databases);
    wait.run_serving_windows([&] { outcome = change_member_account(db, change); });
  }
  // Unknown is tested before ok(), so an uncertain result gets its own warning instead of the
  // plain failure toast.
  if (outcome.result == AccountResult::Unknown) {
    // The connection went while the change was committed: it may be stored,
    // so the cashier must not simply press again.
    m_services.messages.tell("无法确认积分是否已修改，请重新查询该会员的积分后再决定是否重新操作！",
                             kNoticeTitle, Icon::Warning);
    return false;
  }
  if (!outcome.ok()) {
    m_services.toast.show(points_failed_text(kind, account_result_text(outcome.result)), 500);
    return false;
  }
  m_services.toast.show(points_done_text(kind));
  // The member is refreshed before printing, so the ticket shows the balance and points read back
  // after the change.
  m_shown.refresh_shown_member();
  print_points_ticket(kind);
  return true;
}

void MemberPointsWindow::print_points_ticket(PointsKind kind) {
  // With ticket printing off nothing prints, yet the change stays stored and the panel still
  // closes.
  if (!m_services.settings().ticket_printing_on()) return;
  PointsTicketTexts texts;
  texts.kind = kind;
  texts.shop_name = m_services.settings().shop_name();
  texts.cashier = m_services.session.cashier;
  ShownMember shown = m_shown.shown();
  texts.document = std::move(shown.document);
  texts.time = long_date_time_text(m_services.clock.now());
  texts.member = std::move(shown.member);
  texts.recharge = std::move(shown.recharge);
  texts.bonus = std::move(shown.bonus);
  texts.hotline = m_services.settings().joining_hotline();
  PrintUnit& unit = m_shown.ticket_unit();
  // When the job cannot start, no lines are sent and the job is not ended.
  if (!start_small_ticket_job(unit, m_services.settings())) return;
  for (const std::string& line : points_ticket_lines(texts)) print_lines(unit, line);
  end_print_job(unit);
}

void MemberPointsWindow::done(int result) {
  // accept, reject and any other route that ends in done do nothing while a change is being stored
  // or its toast shows.
  if (m_busy) return;
  QDialog::done(result);
}

}  // namespace kasvel
