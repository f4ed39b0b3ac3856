#include "sale.h"

#include "item_entry.h"
#include "numbers.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace kasvel {

void Sale::start(std::string order_number) {
  // Whether paid or dropped, the sale's buyer is gone: their customs data
  // must not reach the next buyer's sales rows.
  m_customs.clear();
  m_payment = {};
  m_sent_at.clear();
  // One event for the whole cart: the till empties its list in one go
  // instead of redrawing it once per line.
  if (!m_lines.empty()) {
    m_lines.clear();
    m_unpriced.clear();
    line_touched(0);
    tell(&SaleObserver::lines_cleared);
  }
  tell(&SaleObserver::totals_changed);
  set_order_number(std::move(order_number));
}

void Sale::set_order_number(std::string number) {
  m_order_number = std::move(number);
  tell(&SaleObserver::order_number_changed);
}

std::string Sale::sending_time(const std::string& now) {
  if (const auto it = m_unsettled.find(m_order_number); it != m_unsettled.end())
    return it->second.header.sold_at;
  if (m_sent_at.empty()) m_sent_at = now;
  return m_sent_at;
}

std::optional<SaleSending> Sale::unsettled_sending() const {
  const auto it = m_unsettled.find(m_order_number);
  if (it == m_unsettled.end()) return std::nullopt;
  return it->second;
}

void Sale::set_unsettled_sending(const std::string& number_sent,
                                 std::optional<SaleSending> unsettled) {
  m_unsettled.erase(number_sent);
  if (unsettled) {
    const std::string number = unsettled->header.order_number;
    m_unsettled.insert_or_assign(number, std::move(*unsettled));
  }
}

void Sale::sending_learnt(const std::string& number_sent, const std::string& number_named,
                          std::optional<SaleSending> unsettled) {
  if (!number_named.empty() && number_named != m_order_number) set_order_number(number_named);
  set_unsettled_sending(number_sent, std::move(unsettled));
}

void Sale::line_touched(std::size_t index) {
  m_sums_valid = std::min(m_sums_valid, index);
  if (index < m_unpriced.size()) m_unpriced[index] = 1;
}

void Sale::append_line(const CartLine& line) {
  m_lines.push_back(line);
  m_unpriced.push_back(1);
  line_touched(m_lines.size() - 1);
  tell(&SaleObserver::line_added, line_count() - 1);
}

int Sale::add_line(const CartLine& line, bool return_mode, double points_ratio) {
  append_line(line);
  return settle_lines(return_mode, points_ratio);
}

void Sale::take_back_lines(const std::vector<CartLine>& lines, double points_ratio) {
  for (const CartLine& line : lines) append_line(line);
  recalculate(points_ratio);
}

int Sale::settle_lines(bool return_mode, double points_ratio) {
  const int shown = merge(return_mode);
  recalculate(points_ratio);
  return shown;
}

void Sale::set_line(int index, const CartLine& row) {
  if (index < 0 || index >= line_count()) return;
  m_lines[static_cast<std::size_t>(index)] = row;
  line_touched(static_cast<std::size_t>(index));
  tell(&SaleObserver::line_changed, index);
}

void Sale::edit_line(int index, const LineEdit& edit, double points_ratio) {
  if (index < 0 || index >= line_count()) return;
  // Marked unpriced: the next pricing derives its prices again, as the
  // cashier's figures last only until then.
  set_line(index, edited_line(m_lines[static_cast<std::size_t>(index)], edit, points_ratio));
  sum();
}

void Sale::set_uniform_factor(const Figure& factor, double points_ratio) {
  for (int i = 0; i < line_count(); ++i) {
    const CartLine& line = m_lines[static_cast<std::size_t>(i)];
    if (is_gift_line(line) || line.factor == factor) continue;
    CartLine row = line;
    row.factor = factor;
    set_line(i, row);
  }
  recalculate(points_ratio);
}

void Sale::remove_line(int index) {
  if (index < 0 || index >= line_count()) return;
  erase_line(index);
  // The sale is dropped: its buyer's customs data must not reach the next.
  if (m_lines.empty()) m_customs.clear();
  sum();
}

void Sale::erase_line(int index) {
  tell(&SaleObserver::line_removing, index);
  m_lines.erase(m_lines.begin() + index);
  m_unpriced.erase(m_unpriced.begin() + index);
  line_touched(static_cast<std::size_t>(index));
  tell(&SaleObserver::line_removed, index);
}

void Sale::set_lines(const std::vector<CartLine>& rows, double points_ratio) {
  std::size_t held = 0;
  for (std::size_t wanted = 0; wanted < rows.size(); ++wanted) {
    const CartLine& row = rows[wanted];
    while (m_lines.size() - held > rows.size() - wanted &&
           (m_lines[held].goods_id != row.goods_id || m_lines[held].name != row.name))
      erase_line(static_cast<int>(held));
    if (held < m_lines.size()) {
      if (m_lines[held] != row) set_line(static_cast<int>(held), row);
    } else {
      append_line(row);
    }
    ++held;
  }
  while (m_lines.size() > rows.size()) erase_line(line_count() - 1);
  recalculate(points_ratio);
}

int Sale::merge(bool return_mode) {
  // The rule of merge_lines, worked out in one pass without copying the
  // cart: going down the lines, a line takes in the next later line of the
  // same goods (raised by one, or lowered in return mode) and that line
  // goes; a line that took one in waits for no other, so the line after
  // the one that went starts anew. Only the lines concerned are touched.
  struct Key {
    std::string_view id, name;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<std::string_view>()(k.id) * 31 + std::hash<std::string_view>()(k.name);
    }
  };
  const int before = line_count();
  std::unordered_map<Key, std::size_t, KeyHash> waiting;  // the line waiting for its goods
  std::vector<std::pair<std::size_t, std::size_t>> merges;  // (line, the later line it takes in)
  waiting.reserve(m_lines.size());
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    const Key key{m_lines[i].goods_id, m_lines[i].name};
    auto [it, inserted] = waiting.try_emplace(key, i);
    if (inserted) continue;
    merges.emplace_back(it->second, i);
    waiting.erase(it);
  }
  int changed = -1;
  const Figure one = return_mode ? "-1" : "1";
  auto settle = [&](std::size_t index, CartLine row) {
    if (row.quantity.text() == "0") row.quantity = one;
    if (row != m_lines[index]) {
      set_line(static_cast<int>(index), row);
      if (changed < 0 || static_cast<int>(index) < changed) changed = static_cast<int>(index);
    }
  };
  for (const auto& [line, taken] : merges) {
    CartLine row = m_lines[line];
    const double quantity = std::trunc(row.quantity.value());
    row.quantity = Figure::of(quantity + (return_mode ? -1 : 1));
    settle(line, std::move(row));
  }
  // Lines that went, from the last, so the indexes of the others hold.
  for (auto it = merges.rbegin(); it != merges.rend(); ++it) erase_line(static_cast<int>(it->second));
  // A line of quantity "0" becomes one item: only lines entered or merged
  // now can be so, but the rule holds for every line.
  for (std::size_t i = 0; i < m_lines.size(); ++i)
    if (m_lines[i].quantity.text() == "0") settle(i, m_lines[i]);
  if (line_count() == before && before > 0) changed = before - 1;
  return changed;
}

void Sale::recalculate(double points_ratio) {
  const auto ratio = [points_ratio] { return points_ratio; };
  const bool all = !m_priced_ratio || *m_priced_ratio != points_ratio;
  m_priced_ratio = points_ratio;
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    if (!all && !m_unpriced[i]) continue;
    CartLine row = m_lines[i];
    recalculate_line(row, ratio);
    if (row != m_lines[i]) set_line(static_cast<int>(i), row);
    m_unpriced[i] = 0;
  }
  sum();
}

void Sale::sum() {
  m_sums.resize(m_lines.size());
  m_sums_valid = std::min(m_sums_valid, m_lines.size());
  for (std::size_t i = m_sums_valid; i < m_lines.size(); ++i) {
    const RunningSums before = i > 0 ? m_sums[i - 1] : RunningSums{};
    RunningSums& now = m_sums[i];
    const CartLine& line = m_lines[i];
    // As running_sum: each step the line's number plus the sum so far read
    // back from its text.
    now.quantity = Figure::of(line.quantity.value() + before.quantity.value());
    now.subtotal = Figure::of(line.subtotal.value() + before.subtotal.value());
    now.points = Figure::of(line.points.value() + before.points.value());
  }
  m_sums_valid = m_lines.size();
  const RunningSums total = m_sums.empty() ? RunningSums{} : m_sums.back();
  m_item_count = total.quantity;
  m_total_due = total.subtotal;
  // The points follow at once: a member must not earn points for a line
  // that is no longer sold.
  m_points_earned = total.points;
  tell(&SaleObserver::totals_changed);
}

Figure Sale::original_total() const {
  Figure sum;
  for (const CartLine& line : m_lines)
    sum = Figure::of(sum.value() + line.base_price.value() * line.quantity.value());
  return sum;
}

void Sale::set_member(SaleMember member) {
  m_member = std::move(member);
  tell(&SaleObserver::member_changed);
}

void Sale::set_member_card(std::string card) {
  if (m_member_card == card) return;
  m_member_card = std::move(card);
  tell(&SaleObserver::member_changed);
}

void Sale::set_member_points(Figure points) {
  if (!m_member) return;
  m_member->points = std::move(points);
  tell(&SaleObserver::member_changed);
}

void Sale::set_member_discount(Figure factor) { m_member_discount = std::move(factor); }

void Sale::reset_member() {
  m_member_card.clear();
  m_member.reset();
  m_member_discount = "1";
  tell(&SaleObserver::member_changed);
}

void Sale::set_no_code_amount(std::string amount) {
  if (m_no_code_amount == amount) return;
  m_no_code_amount = std::move(amount);
  tell(&SaleObserver::no_code_entry_changed);
}

const char* payment_method_name(PaymentMethod kind) {
  switch (kind) {
    case PaymentMethod::Cash: return "现金";
    case PaymentMethod::Alipay: return "支付宝";
    case PaymentMethod::StoredValueCard: return "储值卡";
    case PaymentMethod::WeChat: return "微信";
    case PaymentMethod::UnionPay: return "银联卡";
  }
  return "现金";
}

void Sale::set_no_code_remark(std::string remark) {
  if (m_no_code_remark == remark) return;
  m_no_code_remark = std::move(remark);
  tell(&SaleObserver::no_code_entry_changed);
}

}  // namespace kasvel
