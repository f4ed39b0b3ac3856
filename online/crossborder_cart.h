#pragma once
// The cross-border cart: what a customer buys through the web shop at the
// till (goods of ecs_goods picked from the panel's tiles or scanned from a
// shop link, and free other-fee lines) under one cross-border order number.
// No widgets: the panel shows it, CrossBorderLineWindow and OtherFeeWindow
// change it, and the order and payment windows read and empty it.
//
// Every change goes through the cart and leaves it priced and summed before
// anyone is told of it: its sums are its own, and no caller prices it
// again. Quantities and prices stay the texts that were added or typed;
// every computed value (a subtotal, a sum, a merged quantity) is written in
// the number form, and a text that is no number counts as 0.

#include "clock.h"
#include "shop_goods.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kasvel {

struct CrossBorderLine {
  std::string id;        // goods_id, or the generated fee id
  std::string name;      // goods_name, or the fee's name
  std::string quantity;  // "1" when added
  std::string price;     // shop_price as stored, or the fee as typed
  std::string subtotal;  // quantity × price, written by the cart
  std::string sku;       // goods_sn from a tile, "" when scanned, the fee's SKU

  bool operator==(const CrossBorderLine&) const = default;
};

class CrossBorderCart {
 public:
  // Runs after every change of the lines or the order number.
  void set_on_change(std::function<void()> on_change) { m_on_change = std::move(on_change); }

  const std::vector<CrossBorderLine>& lines() const { return m_lines; }
  bool empty() const { return m_lines.empty(); }
  const std::string& order_number() const { return m_order_number; }

  // The sum of the quantities, and of the subtotals, as last summed.
  double item_count() const { return m_item_count; }
  double total() const { return m_total; }
  // The total in the number form: the order's amount as stored and paid
  // ("128.5").
  std::string total_amount() const;
  // "共计 2 件商品" and "178 元", as the panel's labels show them.
  std::string item_count_text() const;
  std::string total_text() const;

  // Goods or a fee entering the cart. A line of an id the cart holds
  // already raises that earlier line by one instead (every line enters with
  // quantity 1); the line is priced (subtotal = quantity × price) and the
  // cart summed.
  void add_line(CrossBorderLine line);
  // Quantity and price of line `row` as typed, unchecked, then priced and
  // summed; nothing for a row that is not there.
  void set_quantity_and_price(int row, std::string quantity, std::string price);
  // Takes line `row` out and sums again; nothing for a row that is not
  // there.
  void remove_line(int row);
  // A new order: no lines (the sums 0), and `order_number`.
  void start_order(std::string order_number);
  void set_order_number(std::string order_number);

 private:
  static void price_line(CrossBorderLine& line);
  void sum();
  void changed() const;

  std::vector<CrossBorderLine> m_lines;
  double m_item_count = 0;
  double m_total = 0;
  std::string m_order_number;
  std::function<void()> m_on_change;
};

// A line for goods of the web shop: quantity 1, the shop price; the goods
// code as its SKU when `with_code` (picked from a tile), none when scanned.
CrossBorderLine crossborder_line(const ShopGoods& goods, bool with_code);

// The goods id of a scanned shop link: the digits right of its last
// "?id=". None for a text without "?id=" or with anything but digits after
// it, so that nothing but one exact id is ever looked up.
std::optional<std::string> scanned_goods_id(std::string_view scanned);

// A cross-border order number: the document number of now.
std::string new_crossborder_order_number(const Clock& clock);

// The id of an other-fee line: a lower-case letter, a digit, the hour,
// minute and second without leading zeros, and a lower-case letter.
std::string new_fee_id(const Clock& clock);

}  // namespace kasvel
