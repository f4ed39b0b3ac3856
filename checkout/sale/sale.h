#pragma once
// The sale in progress: its lines, its order number, its member, its totals
// and points, the buyer's customs data, the no-code entry and the payment.
// The till owns one and shows it; every other window and the commit read
// and change the sale here, never through the till's labels and boxes.
//
// A plain value without widgets: tests reach it without a window. The till
// learns of every change through the SaleObserver it installs, and redraws
// only what changed.

#include "cart.h"
#include "customs_data.h"

#include <optional>
#include <string>
#include <vector>

namespace kasvel {

// The member of the sale. The defaults are the ordinary customer's.
struct MemberOfSale {
  std::string card;                        // "编辑框3"; "" for none
  std::string id;                          // xzhyid6, kept out of sight in "会员ID"
  std::string name = "姓名";               // "透明标签5"
  std::string member_class = "普通客户";   // "透明标签7"
  std::string balance = "0";               // "透明标签8"
  std::string points = "0";                // "透明标签10"
  std::string discount = "1";              // the class's discount factor
  // A member counts as loaded while the class does not read "普通客户".
  bool loaded() const;
};

// What the payment window holds of the payment, handed to the sale before
// the commit.
struct PaymentValues {
  std::string due;             // "编辑框1"
  std::string received;        // "编辑框2"
  std::string change;          // "编辑框3"
  std::string kind;            // "透明标签2": "现金", "微信", …
  std::string remark;          // the receipt remark
  std::string points_earned;   // the sale's points ("编辑框5")
  std::string reminder_start;  // "提醒日期1"
  std::string reminder_due;    // "提醒日期2"
};

// What changed in the sale, for the window that shows it.
class SaleObserver {
 public:
  virtual ~SaleObserver() = default;
  virtual void line_added(int index) = 0;
  virtual void line_changed(int index) = 0;
  virtual void line_removed(int index) = 0;
  // Every line went at once (a new sale).
  virtual void lines_cleared() = 0;
  virtual void totals_changed() = 0;
  virtual void member_changed() = 0;
  virtual void order_number_changed() = 0;
  virtual void no_code_entry_changed() = 0;
};

class Sale {
 public:
  // The one observer (the till); none for a sale without a window.
  void set_observer(SaleObserver* observer) { m_observer = observer; }

  // A new sale under `order_number`: no lines, no customs data, the shown
  // totals back to "￥0" and "共计 0 件商品". The last sums stay until the
  // next sum, and so does the member: the till resets it on its own.
  void start(std::string order_number);
  const std::string& order_number() const { return m_order_number; }
  // A held order taken back keeps its own number.
  void set_order_number(std::string number);

  // ----- lines -----
  const std::vector<CartRow>& lines() const { return m_lines; }
  int line_count() const { return static_cast<int>(m_lines.size()); }
  bool empty() const { return m_lines.empty(); }
  // Appends a line; returns its index.
  int add_line(const CartRow& row);
  // Replaces line `index` (nothing for an index out of range).
  void set_line(int index, const CartRow& row);
  void remove_line(int index);
  // Replaces all lines, keeping lines in their place where they can: a
  // merge only drops later lines of goods already in the sale, so a line is
  // taken as dropped when it is not the next one's goods while more lines
  // are held than wanted.
  void set_lines(const std::vector<CartRow>& rows);
  // Merges later lines of the same goods into the earlier one (merge_lines);
  // returns the line the cashier should see (the one entered or the one it
  // went into), -1 for none.
  int merge(bool return_mode);
  // Prices the lines again with the points ratio, then sums. A line is
  // priced only from its own texts and the ratio, so only the lines changed
  // since the last pricing are priced again (all of them when the ratio
  // changed): a scan costs the same whatever the size of the cart.
  void recalculate(double points_ratio);
  // Counts the items, sums the total and the points. The sums are running
  // sums in cart order, each step written as number text (so a line of a
  // hundred and another of a fraction add up the same at every till); the
  // steps before the first line changed are kept.
  void sum();

  // ----- totals, as last summed ("" for an empty sale) -----
  const std::string& total_due() const { return m_total_due; }
  const std::string& item_count() const { return m_item_count; }
  const std::string& points_earned() const { return m_points_earned; }
  // The texts the till shows for them: "共计 N 件商品" and "￥…".
  const std::string& item_count_text() const { return m_item_count_text; }
  const std::string& total_text() const { return m_total_text; }
  // The sum over the lines of "原价" × "数量" ("" for no lines).
  std::string original_total() const;

  // ----- the member of the sale -----
  const MemberOfSale& member() const { return m_member; }
  bool member_loaded() const { return m_member.loaded(); }
  void set_member(MemberOfSale member);
  // The card as the cashier types it, before it is looked up.
  void set_member_card(std::string card);
  void set_member_points(std::string points);
  void set_member_discount(std::string factor);
  // Back to the ordinary customer.
  void reset_member();

  // ----- the buyer's customs data -----
  CustomsData& customs() { return m_customs; }
  const CustomsData& customs() const { return m_customs; }

  // ----- the no-code entry: an amount sold without goods, and its remark -----
  const std::string& no_code_amount() const { return m_no_code_amount; }
  const std::string& no_code_remark() const { return m_no_code_remark; }
  void set_no_code_amount(std::string amount);
  void set_no_code_remark(std::string remark);

  // ----- the payment, as the payment window last handed it over -----
  const PaymentValues& payment() const { return m_payment; }
  void set_payment(PaymentValues payment) { m_payment = std::move(payment); }

 private:
  template <typename Event, typename... Args>
  void tell(Event event, Args... args) {
    if (m_observer) (m_observer->*event)(args...);
  }

  // A line was added, changed or removed at `index`.
  void line_touched(std::size_t index);

  // The running sums through one line: their texts, and the texts read
  // back, from which the next line's step goes on.
  struct RunningSums {
    std::string quantity, subtotal, points;
    double quantity_value = 0, subtotal_value = 0, points_value = 0;
  };

  SaleObserver* m_observer = nullptr;
  std::string m_order_number;
  std::vector<CartRow> m_lines;
  std::vector<char> m_unpriced;      // per line: changed since it was last priced
  std::optional<double> m_priced_ratio;  // the points ratio the lines were priced with
  std::vector<RunningSums> m_sums;   // per line, valid before m_sums_valid
  std::size_t m_sums_valid = 0;
  std::string m_total_due;
  std::string m_item_count;
  std::string m_points_earned;
  std::string m_item_count_text = "共计 0 件商品";
  std::string m_total_text = "￥0";
  MemberOfSale m_member;
  CustomsData m_customs;
  std::string m_no_code_amount;
  std::string m_no_code_remark;
  PaymentValues m_payment;
};

}  // namespace kasvel
