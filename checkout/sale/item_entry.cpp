#include "item_entry.h"

#include "numbers.h"

#include <cmath>

namespace kasvel {

CartRow cart_line_for(const GoodsRow& goods, EntryWay way, const EntryContext& context) {
  CartRow row;
  row[kBarcodeColumn] = goods.barcode;
  row[kNameColumn] = goods.name;
  const bool for_member = way == EntryWay::Direct && context.member_loaded;
  row[kBasePriceColumn] = for_member ? goods.member_price : goods.sale_price;
  row[kFactorColumn] = for_member ? context.member_discount : "1";
  if (!discount_allowed(goods)) row[kFactorColumn] = "1";
  // In return mode the line enters at 0; the merge that always follows makes
  // it −1.
  row[kQuantityColumn] = context.return_mode ? "0" : "1";
  row[kGoodsIdColumn] = goods.id;
  row[kStockColumn] = goods.stock;
  row[kCostColumn] = goods.purchase_price;
  row[kPointsColumn] =
      earns_points(goods) ? points_for(text_to_number(goods.sale_price), context.points_ratio) : "0";
  if (way != EntryWay::Keyword) row[kCategoryColumn] = goods.category;
  return row;
}

void merge_lines(std::vector<CartRow>& rows, bool return_mode) {
  const size_t n = rows.size();
  for (size_t i = 0; i < n && i < rows.size(); ++i) {
    CartRow& line = rows[i];
    for (size_t j = i + 1; j < rows.size(); ++j) {
      if (rows[j][kGoodsIdColumn] != line[kGoodsIdColumn] ||
          rows[j][kNameColumn] != line[kNameColumn])
        continue;
      double quantity = std::trunc(text_to_number(line[kQuantityColumn]));
      line[kQuantityColumn] = number_text(quantity + (return_mode ? -1 : 1));
      rows.erase(rows.begin() + static_cast<long>(j));
      break;
    }
    if (rows[i][kQuantityColumn] == "0") rows[i][kQuantityColumn] = return_mode ? "-1" : "1";
  }
}

}  // namespace kasvel
