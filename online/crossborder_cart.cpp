/*
 * Keeps the cross-border cart's lines, sums and order number, and tells one listener of every
 * change. Each mutator follows the same order: change the lines, price the touched line, sum the
 * whole cart, then call the change callback, so a listener always reads sums that match the lines.
 * Merging a repeated id reads the old quantity as a whole number, while pricing and summing read
 * texts as numbers. The free functions build lines, read a goods id from a scanned link, and make
 * order numbers and fee ids.
 */
#include "crossborder_cart.h"

#include "numbers.h"
#include "texts.h"

#include <algorithm>

namespace kasvel {
namespace {

// The whole number the text starts with, digit by digit (full-width digits
// count as digits); 0 when it starts with anything else. "2.5" reads 2.
double leading_whole_number(std::string_view text) {
  // Example: "１２件" holds the full-width 1 and 2 as EF BC 91 and EF BC 92, giving 12; the 件 stops
  // the loop.
  double value = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      ++i;
    } else if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBC &&
               static_cast<unsigned char>(text[i + 2]) >= 0x90 &&
               static_cast<unsigned char>(text[i + 2]) <= 0x99) {
      // U+FF10 … U+FF19
      value = value * 10 + (static_cast<unsigned char>(text[i + 2]) - 0x90);
      i += 3;
    } else {
      break;
    }
  }
  return value;
}

}  // namespace

std::string CrossBorderCart::total_amount() const { return number_text(m_total); }

std::string CrossBorderCart::item_count_text() const {
  return "共计 " + number_text(m_item_count) + " 件商品";
}

std::string CrossBorderCart::total_text() const { return total_amount() + " 元"; }

void CrossBorderCart::add_line(CrossBorderLine line) {
  const auto earlier = std::find_if(m_lines.begin(), m_lines.end(),
                                    [&](const CrossBorderLine& l) { return l.id == line.id; });
  if (earlier != m_lines.end()) {
    // The old quantity counts only its whole part, so "2.5" becomes "3"; with price "9.9" the
    // subtotal then reads 3 × 9.9.
    earlier->quantity = number_text(leading_whole_number(earlier->quantity) + 1);
    price_line(*earlier);
  } else {
    m_lines.push_back(std::move(line));
    price_line(m_lines.back());
  }
  // The earlier line's subtotal is written before summing, because sum() adds the stored subtotals
  // and does not reprice.
  sum();
  changed();
}

void CrossBorderCart::set_quantity_and_price(int row, std::string quantity, std::string price) {
  if (row < 0 || row >= static_cast<int>(m_lines.size())) return;
  CrossBorderLine& line = m_lines[static_cast<std::size_t>(row)];
  line.quantity = std::move(quantity);
  line.price = std::move(price);
  price_line(line);
  sum();
  changed();
}

void CrossBorderCart::remove_line(int row) {
  if (row < 0 || row >= static_cast<int>(m_lines.size())) return;
  m_lines.erase(m_lines.begin() + row);
  sum();
  changed();
}

void CrossBorderCart::start_order(std::string order_number) {
  m_lines.clear();
  m_order_number = std::move(order_number);
  // With no lines, the sum sets the count and total back to 0.
  sum();
  changed();
}

void CrossBorderCart::set_order_number(std::string order_number) {
  m_order_number = std::move(order_number);
  changed();
}

void CrossBorderCart::price_line(CrossBorderLine& line) {
  line.subtotal = number_text(text_to_number(line.quantity) * text_to_number(line.price));
}

void CrossBorderCart::sum() {
  m_item_count = 0;
  m_total = 0;
  for (const CrossBorderLine& line : m_lines) {
    // A quantity that is no number adds 0 here, as its subtotal does below.
    m_item_count += text_to_number(line.quantity);
    m_total += text_to_number(line.subtotal);
  }
}

void CrossBorderCart::changed() const {
  if (m_on_change) m_on_change();
}

CrossBorderLine crossborder_line(const ShopGoods& goods, bool with_code) {
  return {goods.id, goods.name, "1", goods.price, "", with_code ? goods.code : ""};
}

std::optional<std::string> scanned_goods_id(std::string_view scanned) {
  const std::string id = text_after_last(scanned, "?id=");
  if (id.empty() || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return id;
}

std::string new_crossborder_order_number(const Clock& clock) {
  return document_number(clock.now());
}

std::string new_fee_id(const Clock& clock) {
  // Example: at 9:05:30 the middle reads "9530", between the random letter and digit and the final
  // letter.
  const DateTime t = clock.now();
  return random_letters(1) + random_digits(1) + std::to_string(t.hour) + std::to_string(t.minute) +
         std::to_string(t.second) + random_letters(1);
}

}  // namespace kasvel
