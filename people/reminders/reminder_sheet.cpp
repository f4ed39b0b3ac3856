/*
 * Shows one reminder and lets the user mark it contacted or not contacted. The constructor fills
 * the four reminder boxes from the Reminder. Once the sheet is shown, it reads the order's goods,
 * then looks up the member by the card on the last goods line to get the phone and address. Every
 * read and the save go through m_run_read, which the caller gives or which falls back to
 * serving_windows. A save changes m_reminder.state and emits state_saved only when the store
 * reports Done.
 */
#include "reminder_sheet.h"

#include "database.h"
#include "event_pump.h"
#include "first_read.h"
#include "look_up_failure.h"
#include "member_sales.h"
#include "members.h"
#include "message_box.h"
#include "qt_text.h"
#include "reentry_guard.h"
#include "text_box.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <chrono>

namespace kasvel {
namespace {



constexpr const char* kStyle = R"(
QDialog { background: #f4f7fb; }
QLabel, QCheckBox, QLineEdit, QPlainTextEdit { font-size: 15px; }
QPushButton { font-size: 16px; min-height: 40px; }
#图形按钮1 { background: #2f7d32; color: white; font-weight: bold; }
)";

// A box of the sheet: name, caption, whether it shows the reminder itself
// (those pass the focus on), and the sheet's member that keeps it.
struct SheetBox {
  const char* name;
  const char* caption;
  bool of_reminder;
  // kept: where add_row stores the box it makes, so the constructor can fill the box through its
  // member afterwards.
  TextBox** kept;
};

// Rows are 40 apart from y = 16. The four reminder rows sit at 16, 56, 96 and 136, and the goods
// box runs from 176 to 296. The member rows follow at 306, 346, 386 and 426, and the check box
// sits at 470.
constexpr int kLabelX = 12, kLabelWidth = 92, kBoxX = 104, kBoxWidth = 312, kRowHeight = 30,
              kRowStep = 40;

// A read of a sheet that has no runner of its own (the reminder viewer's):
// its windows are served while it waits on the network, without the
// till's notice.
void serving_windows(const std::function<void()>& read) {
  // Built with a pump of pending input and a 40-millisecond period; it lives exactly as long as
  // read() runs.
  const DbWaitServing serving([] { pump_pending_input(); }, std::chrono::milliseconds(40));
  read();
}

}  // namespace

ReminderSheet::ReminderSheet(DbSlot& database, MessageBox& messages, const Reminder& reminder,
                             SheetReadRunner run_read, QWidget* parent)
    : QDialog(parent),
      m_database(database),
      m_messages(messages),
      m_run_read(run_read ? std::move(run_read) : serving_windows),
      m_reminder(reminder) {
  setFixedSize(428, 600);
  setStyleSheet(kStyle);
  create_controls();

  m_id->set_text(m_reminder.id);
  m_start->set_text(m_reminder.start);
  m_due->set_text(m_reminder.due);
  m_order->set_text(m_reminder.order);
  // The check box starts ticked for a reminder that is already contacted, so Save with no change
  // keeps that state.
  m_lock->setChecked(m_reminder.contacted());
  read_once_shown(*this, [this] { show_reminder_order_lines(); });
}

void ReminderSheet::create_controls() {
  int y = 16;
  auto add_row = [this, &y](const SheetBox& b) {
    auto* label = new QLabel(QString::fromUtf8(b.caption), this);
    label->setGeometry(kLabelX, y, kLabelWidth, kRowHeight);
    auto* box = new TextBox(QString::fromUtf8(b.name), this);
    box->setGeometry(kBoxX, y, kBoxWidth, kRowHeight);
    box->setReadOnly(true);
    // Only the reminder's own boxes get the filter; the member boxes keep their focus.
    if (b.of_reminder) box->installEventFilter(this);
    *b.kept = box;
    y += kRowStep;
  };
  // The boxes from top to bottom, the goods between the two groups.
  const SheetBox above[] = {
      {"编辑框4", "ID：", true, &m_id},
      {"编辑框1", "设定日期：", true, &m_start},
      {"编辑框2", "提醒日期：", true, &m_due},
      {"编辑框3", "绑定单号：", true, &m_order},
  };
  const SheetBox below[] = {
      {"编辑框9", "会员卡号：", false, &m_card},
      {"编辑框6", "会员名：", false, &m_member_name_box},
      {"编辑框7", "会员电话：", false, &m_phone},
      {"编辑框8", "会员地址：", false, &m_address},
  };
  for (const SheetBox& b : above) add_row(b);

  auto* goods_label = new QLabel("产品名称：", this);
  goods_label->setGeometry(kLabelX, y, kLabelWidth, kRowHeight);
  m_goods = new QPlainTextEdit(this);
  m_goods->setObjectName("编辑框5");
  m_goods->setGeometry(kBoxX, y, kBoxWidth, 120);
  m_goods->setReadOnly(true);
  // The goods box is 120 high, followed by a 10-pixel gap, before the member rows.
  y += 120 + 10;

  for (const SheetBox& b : below) add_row(b);

  m_lock = new QCheckBox("已经联系客户,确定将此提醒锁定！", this);
  m_lock->setObjectName("选择框1");
  m_lock->setGeometry(kLabelX, y + 4, 404, kRowHeight);

  auto* close = new QPushButton("关闭", this);
  close->setObjectName("图形按钮2");
  close->setGeometry(16, 532, 186, 48);
  auto* save = new QPushButton("保存", this);
  save->setObjectName("图形按钮1");
  save->setGeometry(226, 532, 186, 48);
  connect(close, &QPushButton::clicked, this, [this] { reject(); });
  connect(save, &QPushButton::clicked, this, [this] { lock_or_unlock_reminder(); });
}

bool ReminderSheet::eventFilter(QObject* watched, QEvent* event) {
  // Focus on any of the reminder's read-only boxes moves to the check box; the event is still
  // passed on.
  if (event->type() == QEvent::FocusIn) m_lock->setFocus();
  return QDialog::eventFilter(watched, event);
}

void ReminderSheet::show_reminder_order_lines() {
  const DbHandle db = m_database.get();
  SaleLines lines;
  m_run_read([&] { lines = order_lines(db, m_reminder.order); });
  if (!lines) {
    // Not an order without goods: what the sheet shows stays.
    tell_look_up_failure(m_messages, "订单", db);
    return;
  }
  // Each goods line adds "name   商品数量：quantity" followed by a blank line, so two lines show as two
  // entries with a blank line between them.
  QString goods = m_goods->toPlainText();
  for (const SaleLine& l : *lines) goods += qs(l.name + "   商品数量：" + l.quantity + "\n\n");
  m_goods->setPlainText(goods);
  // The member comes from the last goods line. With no lines, the name and card stay empty.
  if (!lines->empty()) {
    m_member_name = lines->back().member_name;
    m_member_card = lines->back().card;
    m_member_name_box->set_text(m_member_name);
    m_card->set_text(m_member_card);
  }
  // The contact look-up runs after the goods because it needs the card found there; it also runs
  // when there were no lines.
  show_reminder_member_contact();
}

void ReminderSheet::show_reminder_member_contact() {
  const DbHandle db = m_database.get();
  MemberLookup found;
  // An empty card (a sale without a member) is nobody's.
  m_run_read([&] { found = find_member_by_card(db, m_member_card); });
  // Only a failed look-up is told. A card that finds no member leaves the phone and address boxes
  // blank.
  if (found.found == Found::Failed) tell_look_up_failure(m_messages, "会员", db);
  if (found.found != Found::Yes) return;
  m_phone->set_text(found.member.phone);
  m_address->set_text(found.member.address);
}

void ReminderSheet::lock_or_unlock_reminder() {
  // The runner can serve windows during the save, so a second press of Save returns here at once.
  const ReentryGuard hold(m_saving);
  if (!hold) return;
  // With the box ticked, the user is asked to confirm. On No the box is unticked and the code goes
  // on to save "not contacted", so No unlocks the reminder rather than leaving its state alone.
  if (m_lock->isChecked()) {
    const std::string question = "您确定锁定[" + m_member_name + "]提醒单吗？";
    if (m_messages.ask(question, kNoticeTitle, Buttons::YesNo, Icon::Question) == answer::kYes) {
      save_state(true);
      return;
    }
    m_lock->setChecked(false);
  }
  save_state(false);
}

void ReminderSheet::save_state(bool contacted) {
  const DbHandle db = m_database.get();
  // Starts as Failed, so the failure message is shown unless the store reports another outcome.
  ReminderSave saved = ReminderSave::Failed;
  m_run_read([&] { saved = set_reminder_contacted(db, m_reminder.id, contacted); });
  switch (saved) {
    case ReminderSave::Done:
      // The local state changes only on Done, so after any other outcome the sheet still holds the
      // last confirmed state.
      m_reminder.state = contacted ? kReminderContacted : kReminderNotContacted;
      m_messages.ask(contacted ? "锁定成功！" : "解除成功！", kNoticeTitle, Buttons::Ok,
                     Icon::Information);
      // Emitted only after a confirmed save, never on Unknown or on a failure.
      emit state_saved();
      return;
    case ReminderSave::Unknown:
      // The connection broke at the commit and the row could not be read
      // again: it may hold the new state or the old one.
      m_messages.ask("无法确认提醒单是否保存成功，请重新打开此提醒单查看！", kNoticeTitle, Buttons::Ok,
                     Icon::Warning);
      return;
    // NoRow and Failed show the same failure message and leave m_reminder unchanged.
    case ReminderSave::NoRow:
    case ReminderSave::Failed:
      m_messages.ask(contacted ? "锁定失败！" : "解除失败！", kNoticeTitle, Buttons::Ok, Icon::Error);
      return;
  }
}

}  // namespace kasvel
