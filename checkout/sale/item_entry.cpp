/*
 * Turns a goods row into a cart line for one of the three entry ways, then folds later duplicate
 * lines into earlier ones and adjusts their quantities.
 */
#include "item_entry.h"

#include "numbers.h"

#include <cmath>

namespace kasvel {

CartLine cart_line_for(const GoodsRow& goods, EntryWay way, const EntryContext& context) {
  CartLine line;
  line.barcode = goods.barcode;
  line.name = goods.name;
  const bool for_member = way == EntryWay::Direct && context.member_loaded;
  line.base_price = for_member ? goods.member_price : goods.sale_price;
  line.factor = for_member ? context.member_discount : Figure("1");
  // Goods that allow no discount keep factor 1, even for a member.
  if (!discount_allowed(goods)) line.factor = "1";
  // In return mode the line enters at 0; the merge that always follows makes
  // it −1.
  line.quantity = context.return_mode ? "0" : "1";
  line.goods_id = goods.id;
  line.stock = goods.stock;
  line.cost = goods.purchase_price;
  line.points =
      earns_points(goods) ? points_for(text_to_number(goods.sale_price), context.points_ratio) : "0";
  if (way != EntryWay::Keyword) line.category = goods.category;
  return line;
}

void merge_lines(std::vector<CartLine>& lines, bool return_mode) {
  const size_t n = lines.size();
  // The bound n stops at the starting count, and lines.size() guards against the vector shrinking
  // as erases happen.
  for (size_t i = 0; i < n && i < lines.size(); ++i) {
    CartLine& line = lines[i];
    for (size_t j = i + 1; j < lines.size(); ++j) {
      if (lines[j].goods_id != line.goods_id || lines[j].name != line.name) continue;
      // Only the whole part counts: a quantity of 2.5 merged outside return mode becomes 3.
      double quantity = std::trunc(line.quantity.value());
      line.quantity = Figure::of(quantity + (return_mode ? -1 : 1));
      lines.erase(lines.begin() + static_cast<long>(j));
      // Each line absorbs at most one later duplicate per call.
      break;
    }
    if (lines[i].quantity.text() == "0") lines[i].quantity = return_mode ? "-1" : "1";
  }
}

}  // namespace kasvel
