#pragma once
// One member at a time: the cashier finds a member by card, phone or ID-card
// number, sees the card, balance, points and details, recharges the balance,
// prints a temporary member card, opens the purchase history and the points
// panel, and hands the member over to the sale at the till.
//
// The window holds the member it shows: the record a successful look-up
// read from the members table, which the member boxes only show, or none
// after the boxes are cleared. Recharges, their log row, the points panel,
// the history, the temporary card and the hand-over use that record, never
// the boxes or the search box, which the cashier may have typed into since.
// Likewise the document number of a log row is the one the window drew;
// its label only shows it.

#include "member_accounts.h"
#include "member_on_show.h"
#include "member_rules.h"
#include "print_jobs.h"
#include "till_widgets.h"

#include <QDialog>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace kasvel {

struct Services;
class TextBox;
class TillMember;

class MemberServiceWindow : public QDialog, public MemberOnShow {
  Q_OBJECT

 public:
  // `till` is the sale the member is handed to; nullptr when the window was
  // not opened from the till.
  MemberServiceWindow(Services& services, TillMember* till, QWidget* parent = nullptr);

  // Finds the member by the mode list and the search box; a member found
  // fills the boxes, none leaves them. Afterwards the search box holds the
  // shown card and the mode is "会员卡". When the database does not answer
  // the cashier is told so, and the search box, the mode and the member
  // shown stay as they were.
  void look_up_member();
  // Empties the search box and the member boxes: no member is shown.
  void clear_member_boxes();
  // The shown member becomes the member of the sale; no member shown gives
  // the sale back to an ordinary customer. A sale whose member this window
  // could not read keeps that member, until the cashier finds another or
  // clears the boxes.
  void hand_member_to_cashier();
  // The cash or UnionPay recharge of the shown member.
  void recharge_member(RechargeKind kind);
  // "编辑框10" = balance + bonus + amount.
  void update_new_balance();
  void print_temporary_member_card();
  void open_purchase_history();
  void open_points_panel();
  void focus_recharge_amount();
  void use_at_till();

  // Card and row id of the member shown; both are "" when none is (a
  // member without a card counts as none).
  std::string shown_card() const;
  std::string shown_member_id() const;

  // What the points panel works with (member_on_show.h).
  ShownMember shown() const override;
  void new_document_number() override;
  void refresh_shown_member() override;
  PrintUnit& ticket_unit() override { return m_print_unit; }

  // Handing the member over on every way of closing.
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void create_controls();
  void connect_controls();
  void select_search_text();
  // look_up_member, saying whether the member was found, not found, or the
  // database did not answer.
  Found search_member();
  // Tells the cashier that the database did not answer a look-up on `db`.
  void tell_look_up_failed(const DbHandle& db);
  // The member found becomes the member shown.
  void show_member(const Member& member);
  // Writes the member held into the member boxes.
  void fill_member_boxes();
  // The search box shows the card of the member shown, the mode "会员卡".
  void show_card_in_search();
  // Shows the member of the till's sale: the member with this card and row
  // id, else whoever the card finds. The window's first read, once it is on
  // screen.
  void show_member_of_sale(const std::string& card, const std::string& member_id);
  // False, with the toast, when no member is shown.
  bool member_shown();
  // The document number of the next recharge or points change, shown by
  // "标签1".
  void show_document_number(std::string number);

  Services& m_services;
  TillMember* m_till;
  bool m_busy = false;
  Member m_member;  // the member shown; Member{} when none
  // The till's sale has a member whom this window has not read (not yet, or
  // the database did not answer): none is shown, and closing must not hand
  // that "none" back.
  bool m_sale_member_unread = false;
  // Drawn for each recharge or points change; the label only shows it.
  std::string m_document_number;
  // A recharge whose outcome nobody could learn: pressed again for the same
  // member, amounts and kind, it is sent again with its document number and
  // time, so that it is stored once.
  std::optional<AccountChange> m_unsettled_recharge;
  PrintUnit m_print_unit;  // "打印机1"

  QComboBox* m_mode = nullptr;
  TextBox* m_search = nullptr;
  // The member boxes, each with the field of the member held it shows.
  std::vector<std::pair<TextBox*, std::string Member::*>> m_member_boxes;
  TextBox* m_amount = nullptr;
  TextBox* m_bonus = nullptr;
  TextBox* m_new_balance = nullptr;
  QLabel* m_document = nullptr;
  QLabel* m_qr_picture = nullptr;
  QPushButton* m_history_plain = nullptr;
  ButtonPair m_search_buttons;               // "按钮2" and "图形按钮15"
  ButtonPair m_clear_buttons;                // "按钮1" and "图形按钮16"
  ButtonPair m_recharge_buttons;             // "按钮4" and "图形按钮18"
  ButtonPair m_points_buttons;               // "按钮5" and "图形按钮19"
  ButtonPair m_cash_buttons;                 // "按钮7" and "图形按钮20"
  ButtonPair m_unionpay_buttons;             // "按钮6" and "图形按钮21"
  QPushButton* m_history_picture = nullptr;  // "图形按钮17"
  QPushButton* m_temporary_card = nullptr;   // "图形按钮22"
  QPushButton* m_use_at_till = nullptr;      // "图形按钮11"
};

}  // namespace kasvel
