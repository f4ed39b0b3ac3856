#pragma once
// How a goods row becomes a cart line, for the three ways goods enter the
// cart: scanned or typed directly, taken from the barcode choice list, or
// taken from the keyword search.

#include "cart.h"
#include "goods_tables.h"

#include <string>
#include <vector>

namespace kasvel {

enum class EntryWay { Direct, Choice, Keyword };

struct EntryContext {
  bool member_loaded = false;       // the sale is priced for a member
  Figure member_discount = "1";
  bool return_mode = false;
  double points_ratio = 0;          // [shop] "Numerical 1"
};

// The cart line of a goods row. Only a direct entry is priced for the member
// of the sale; the lists carry the sale price and the factor "1". The price
// and the subtotal are left to the pricing of the sale, or of the list.
CartLine cart_line_for(const GoodsRow& goods, EntryWay way, const EntryContext& context);

// Merges later lines of the same goods into the earlier line: the earlier
// line's quantity (whole part) goes up by 1, or down by 1 in return mode, and
// the later line goes; then a quantity of exactly "0" becomes "1" ("-1" in
// return mode). Lines count as the same goods when both the goods id and the
// name agree: two goods that merely share a name stay apart, and a gift line
// (its name marked) keeps its own quantity.
void merge_lines(std::vector<CartLine>& lines, bool return_mode);

}  // namespace kasvel
