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
#include "line_edit.h"
#include "sale_records.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kasvel {

// A member of the shop chosen for the sale, as last looked up.
struct SaleMember {
  std::string id;            // xzhyid6
  std::string name;
  std::string member_class;
  Figure balance;
  Figure points;
  bool operator==(const SaleMember&) const = default;
};

// How a sale is paid.
enum class PaymentMethod { Cash, Alipay, StoredValueCard, WeChat, UnionPay };

// The kind as the payment window shows it and the receipt and the sales rows
// name it: "现金", "支付宝", "储值卡", "微信", "银联卡".
const char* payment_method_name(PaymentMethod kind);

// The payment as the payment window hands it to the sale before the commit.
struct SalePayment {
  Figure due;       // the amount due after discounts and rounding
  Figure received;  // as typed; the card payment's "会员卡扣款"
  Figure change;
  PaymentMethod kind = PaymentMethod::Cash;
  std::string remark;  // printed at the end of the receipt
  // Both set: the sale is to be reminded of from `reminder_start` on.
  std::string reminder_start;
  std::string reminder_due;
};

// What changed in the sale, for the window that shows it.
class SaleObserver {
 public:
  virtual ~SaleObserver() = default;
  virtual void line_added(int index) = 0;
  virtual void line_changed(int index) = 0;
  // Line `index` is about to go (an item model begins its removal here,
  // while the line is still there), and has gone.
  virtual void line_removing(int index) = 0;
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

  // A new sale under `order_number`: no lines, no customs data, no payment. The last
  // sums stay until the next sum, and so does the member: the till resets
  // it on its own.
  void start(std::string order_number);
  const std::string& order_number() const { return m_order_number; }
  // A held order taken back keeps its own number.
  void set_order_number(std::string number);

  // ----- lines -----
  const std::vector<CartLine>& lines() const { return m_lines; }
  int line_count() const { return static_cast<int>(m_lines.size()); }
  bool empty() const { return m_lines.empty(); }
  // Goods entering the sale: the line is appended, later lines of the same
  // goods are merged into earlier ones (settle_lines), the lines changed are
  // priced and the totals summed. `return_mode`: goods go back, so a line
  // entered at 0 becomes -1 and a merge takes one off. Returns the line the
  // cashier should see: the one entered or the earlier one it went into.
  int add_line(const CartLine& line, bool return_mode, double points_ratio);
  // The lines of a held order taken back: appended as they were held (a
  // held order was merged when it was held), priced and summed.
  void take_back_lines(const std::vector<CartLine>& lines, double points_ratio);
  // Merges, prices and sums as after an entry, with nothing entered (the
  // cashier pressed Enter on goods not found): a line edited to quantity
  // "0" becomes one item. Returns the line to show, -1 for none.
  int settle_lines(bool return_mode, double points_ratio);
  // The cashier's edit of line `index` (nothing for an index out of range):
  // its figures as set by hand are kept until the next pricing, its points
  // follow its subtotal, and the totals are summed.
  void edit_line(int index, const LineEdit& edit, double points_ratio);
  // One factor on every line but the gifts (a gift keeps its factor 0),
  // priced and summed once.
  void set_uniform_factor(const Figure& factor, double points_ratio);
  // Takes line `index` out and sums again. The last line gone drops the
  // sale, and the buyer's customs data with it.
  void remove_line(int index);
  // Replaces all lines as given (a copy of a sale), keeping lines in their
  // place where they can: a merge only drops later lines of goods already
  // in the sale, so a line is taken as dropped when it is not the next
  // one's goods while more lines are held than wanted. Then priced and
  // summed.
  void set_lines(const std::vector<CartLine>& lines, double points_ratio);
  // Prices the lines again with the points ratio, then sums: a line edited
  // by hand takes base price × factor again. A line is priced only from its
  // own figures and the ratio, so only the lines changed since the last
  // pricing are priced again (all of them when the ratio changed): a scan
  // costs the same whatever the size of the cart.
  void recalculate(double points_ratio);

  // ----- totals, as last summed (empty when no line was summed) -----
  const Figure& total_due() const { return m_total_due; }
  const Figure& item_count() const { return m_item_count; }
  const Figure& points_earned() const { return m_points_earned; }
  // The sum over the lines of "原价" × "数量" (empty for no lines).
  Figure original_total() const;

  // ----- the member of the sale -----
  // The card as the cashier typed it or a member window handed it over;
  // "" for none.
  const std::string& member_card() const { return m_member_card; }
  void set_member_card(std::string card);
  // The member looked up for the card; none for an ordinary customer.
  const std::optional<SaleMember>& member() const { return m_member; }
  // The member's id, "" for none.
  std::string member_id() const { return m_member ? m_member->id : std::string(); }
  // True when the sale is priced for a member: a member was looked up,
  // whatever their class is called.
  bool member_loaded() const { return m_member.has_value(); }
  void set_member(SaleMember member);
  void set_member_points(Figure points);
  // The discount factor of the member's class, "1" for none.
  const Figure& member_discount() const { return m_member_discount; }
  void set_member_discount(Figure factor);
  // Back to the ordinary customer: no card, no member, no discount.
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
  const SalePayment& payment() const { return m_payment; }
  void set_payment(SalePayment payment) { m_payment = std::move(payment); }

  // ----- its sendings to be stored -----
  // The time the sale is sent with: the time it was first sent with (`now`
  // the first time), which every sending again keeps, as the number, the
  // cashier and that time name a sending; the earlier sending's time when
  // its outcome is not known.
  std::string sending_time(const std::string& now);
  // The sending of the sale under its number whose outcome the till could
  // not learn, if any. Kept by number until it is learnt, whatever else the
  // till does meanwhile: a new sale leaves it, and a held order taken back
  // under that number finds it again.
  std::optional<SaleSending> unsettled_sending() const;
  // After a sending under `number_sent`: what is still not known of it (none
  // once it is learnt), kept under the number it names.
  void set_unsettled_sending(const std::string& number_sent, std::optional<SaleSending> unsettled);
  // What a sending under `number_sent` taught the till: the sale goes by
  // `number_named`, the number its outcome names, from now on (another sale
  // may have held the one sent; "" leaves the sale's), on its receipt and
  // when it is sent again; and `unsettled` is kept as set_unsettled_sending
  // keeps it. Every payment of the sale takes its outcome in here.
  void sending_learnt(const std::string& number_sent, const std::string& number_named,
                      std::optional<SaleSending> unsettled);

 private:
  template <typename Event, typename... Args>
  void tell(Event event, Args... args) {
    if (m_observer) (m_observer->*event)(args...);
  }

  // A line was added, changed or removed at `index`.
  void line_touched(std::size_t index);
  void append_line(const CartLine& line);
  void set_line(int index, const CartLine& line);
  void erase_line(int index);
  // Counts the items, sums the total and the points. The sums are running
  // sums in cart order, each step written as number text (so a line of a
  // hundred and another of a fraction add up the same at every till); the
  // steps before the first line changed are kept.
  void sum();
  // Merges later lines of the same goods into the earlier one (merge_lines);
  // returns the line the cashier should see (the one entered or the one it
  // went into), -1 for none.
  int merge(bool return_mode);

  // The running sums through one line, each read back from its text, from
  // which the next line's step goes on.
  struct RunningSums {
    Figure quantity, subtotal, points;
  };

  SaleObserver* m_observer = nullptr;
  std::string m_order_number;
  std::string m_sent_at;  // the time the sale was first sent with
  std::map<std::string, SaleSending> m_unsettled;  // by order number
  std::vector<CartLine> m_lines;
  std::vector<char> m_unpriced;      // per line: changed since it was last priced
  std::optional<double> m_priced_ratio;  // the points ratio the lines were priced with
  std::vector<RunningSums> m_sums;   // per line, valid before m_sums_valid
  std::size_t m_sums_valid = 0;
  Figure m_total_due;
  Figure m_item_count;
  Figure m_points_earned;
  std::string m_member_card;
  std::optional<SaleMember> m_member;
  Figure m_member_discount = "1";
  CustomsData m_customs;
  std::string m_no_code_amount;
  std::string m_no_code_remark;
  SalePayment m_payment;
};

}  // namespace kasvel
