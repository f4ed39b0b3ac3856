#pragma once
// The sheet of one reminder: its dates and order number, what the customer
// bought, how to reach the member, and the check box that locks the
// reminder once the customer has been contacted. The till's
// ReminderDetailWindow and the viewer's DueReminderDetailWindow are this
// sheet on their own connection; after a lock or unlock their list reloads
// (state_saved).
//
// Nothing on the sheet can be edited: the boxes only show, and the four
// boxes of the reminder pass the focus on to the check box.

#include "reminders.h"

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QPlainTextEdit;

namespace kasvel {

class DbSlot;
class MessageBox;
class TextBox;

// The title the sheet's caption ends with.
inline constexpr const char* kReminderSheetTitle = "提醒单详情";

// Runs a read the sheet waits on (`read` reads and keeps what it read), or
// its save of the lock. The till's sheet serves its windows meanwhile, with
// the please-wait notice; none serves them without a notice.
using SheetReadRunner = std::function<void(const std::function<void()>& read)>;

class ReminderSheet : public QDialog {
  Q_OBJECT

 public:
  // `database` is read at every statement, so a renewed connection is used.
  ReminderSheet(DbSlot& database, MessageBox& messages, const Reminder& reminder,
                SheetReadRunner run_read = {}, QWidget* parent = nullptr);

  // The lines of the reminder's order into "编辑框5"; the member's name and
  // card (of the last line), which "编辑框6" and "编辑框9" show. Lines that
  // cannot be read are told, and nothing of the member is looked up. The
  // sheet's first read, once it is on screen.
  void show_reminder_order_lines();
  // The phone and address of the member with that card; a look-up that
  // fails is told.
  void show_reminder_member_contact();
  // "图形按钮1": locks the reminder when the box is checked and the question
  // is answered Yes; otherwise unlocks it. The sheet stays open.
  void lock_or_unlock_reminder();

  const Reminder& reminder() const { return m_reminder; }

 signals:
  // A lock or unlock was stored.
  void state_saved();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void create_controls();
  void save_state(bool contacted);

  DbSlot& m_database;
  MessageBox& m_messages;
  SheetReadRunner m_run_read;
  Reminder m_reminder;
  bool m_saving = false;
  TextBox* m_id = nullptr;           // "编辑框4"
  TextBox* m_start = nullptr;        // "编辑框1"
  TextBox* m_due = nullptr;          // "编辑框2"
  TextBox* m_order = nullptr;        // "编辑框3"
  // The member of the order's last line, as read: the question and the
  // look-up take them, the boxes only show them.
  std::string m_member_name;
  std::string m_member_card;
  TextBox* m_member_name_box = nullptr;  // "编辑框6"
  TextBox* m_card = nullptr;         // "编辑框9"
  TextBox* m_phone = nullptr;        // "编辑框7"
  TextBox* m_address = nullptr;      // "编辑框8"
  QPlainTextEdit* m_goods = nullptr; // "编辑框5"
  QCheckBox* m_lock = nullptr;       // "选择框1"
};

}  // namespace kasvel
