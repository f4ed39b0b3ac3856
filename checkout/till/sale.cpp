/*
 * Sale holds the cart lines as CartRow values, along with the order number, the member, the
 * no-code entry and the totals' texts. Each change is reported by handing tell() the matching
 * SaleObserver member. Lines are added, changed and removed one index at a time, and set_lines and
 * merge turn a whole new list into the fewest such single steps. The totals are worked out again
 * only when sum() or recalculate() runs; editing a line leaves them as they were.
 */
#include "sale.h"

#include "item_entry.h"
#include "numbers.h"

namespace kasvel {

bool MemberOfSale::loaded() const { return member_class != "普通客户"; }

void Sale::start(std::string order_number) {
  // Whether paid or dropped, the sale's buyer is gone: their customs data
  // must not reach the next buyer's sales rows.
  m_customs.clear();
  while (!m_lines.empty()) remove_line(line_count() - 1);
  m_item_count_text = "共计 0 件商品";
  m_total_text = "￥0";
  tell(&SaleObserver::totals_changed);
  set_order_number(std::move(order_number));
}

void Sale::set_order_number(std::string number) {
  m_order_number = std::move(number);
  tell(&SaleObserver::order_number_changed);
}

int Sale::add_line(const CartRow& row) {
  m_lines.push_back(row);
  tell(&SaleObserver::line_added, line_count() - 1);
  return line_count() - 1;
}

void Sale::set_line(int index, const CartRow& row) {
  if (index < 0 || index >= line_count()) return;
  m_lines[static_cast<std::size_t>(index)] = row;
  tell(&SaleObserver::line_changed, index);
}

void Sale::remove_line(int index) {
  if (index < 0 || index >= line_count()) return;
  m_lines.erase(m_lines.begin() + index);
  tell(&SaleObserver::line_removed, index);
}

void Sale::set_lines(const std::vector<CartRow>& rows) {
  std::size_t held = 0;
  for (std::size_t wanted = 0; wanted < rows.size(); ++wanted) {
    const CartRow& row = rows[wanted];
    // Lines are matched by goods id and name, and a mismatching line is dropped only while more
    // lines remain than rows are wanted. Example: lines A,B,C against rows A,C keep A, drop B and
    // keep C, with one removal and no other notice.
    while (m_lines.size() - held > rows.size() - wanted &&
           (m_lines[held][kGoodsIdColumn] != row[kGoodsIdColumn] ||
            m_lines[held][kNameColumn] != row[kNameColumn]))
      remove_line(static_cast<int>(held));
    if (held < m_lines.size()) {
      if (m_lines[held] != row) set_line(static_cast<int>(held), row);
    } else {
      add_line(row);
    }
    ++held;
  }
  while (m_lines.size() > rows.size()) remove_line(line_count() - 1);
}

// Returns the line to point at: -1 for an empty cart, or when the count changed and no line of the
// common prefix differs.
int Sale::merge(bool return_mode) {
  const int before = line_count();
  std::vector<CartRow> rows = m_lines;
  merge_lines(rows, return_mode);
  // The line just entered is the last one; merged, it is the earlier line
  // of its goods whose quantity changed.
  int changed = -1;
  for (std::size_t i = 0; i < rows.size() && i < m_lines.size(); ++i)
    if (rows[i] != m_lines[i]) {
      changed = static_cast<int>(i);
      break;
    }
  set_lines(rows);
  // When nothing merged, the count is unchanged and the newly entered last line is the one to
  // point at, whatever differed earlier.
  if (line_count() == before && before > 0) changed = before - 1;
  return changed;
}

void Sale::recalculate(double points_ratio) {
  const auto ratio = [points_ratio] { return points_ratio; };
  for (int i = 0; i < line_count(); ++i) {
    CartRow row = m_lines[static_cast<std::size_t>(i)];
    // Each row is worked on as a copy, so only rows that really change reach set_line and its
    // observers.
    recalculate_row(row, ratio);
    if (row != m_lines[static_cast<std::size_t>(i)]) set_line(i, row);
  }
  sum();
}

void Sale::sum() {
  m_item_count = running_sum(m_lines, kQuantityColumn);
  m_total_due = running_sum(m_lines, kSubtotalColumn);
  // The points follow at once: a member must not earn points for a line
  // that is no longer sold.
  m_points_earned = running_sum(m_lines, kPointsColumn);
  // An empty sum reads as 0, so an empty cart shows 共计 0 件商品 and ￥0.
  m_item_count_text = "共计 " + (m_item_count.empty() ? std::string("0") : m_item_count) + " 件商品";
  m_total_text = "￥" + (m_total_due.empty() ? std::string("0") : m_total_due);
  tell(&SaleObserver::totals_changed);
}

// With no lines the result stays an empty string. Otherwise it is base price times quantity summed
// over the lines, turned back into text after each line.
std::string Sale::original_total() const {
  std::string sum;
  for (const CartRow& row : m_lines)
    sum = number_text(text_to_number(sum) + text_to_number(row[kBasePriceColumn]) *
                                                text_to_number(row[kQuantityColumn]));
  return sum;
}

void Sale::set_member(MemberOfSale member) {
  m_member = std::move(member);
  tell(&SaleObserver::member_changed);
}

void Sale::set_member_card(std::string card) {
  if (m_member.card == card) return;
  m_member.card = std::move(card);
  tell(&SaleObserver::member_changed);
}

void Sale::set_member_points(std::string points) {
  m_member.points = std::move(points);
  tell(&SaleObserver::member_changed);
}

// Unlike the other member setters, the discount factor is stored without notifying anyone.
void Sale::set_member_discount(std::string factor) { m_member.discount = std::move(factor); }

void Sale::reset_member() { set_member(MemberOfSale{}); }

void Sale::set_no_code_amount(std::string amount) {
  if (m_no_code_amount == amount) return;
  m_no_code_amount = std::move(amount);
  tell(&SaleObserver::no_code_entry_changed);
}

void Sale::set_no_code_remark(std::string remark) {
  if (m_no_code_remark == remark) return;
  m_no_code_remark = std::move(remark);
  tell(&SaleObserver::no_code_entry_changed);
}

}  // namespace kasvel
