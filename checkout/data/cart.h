#pragma once
// The arithmetic of the cart: lines are rows of twelve texts; prices,
// quantities and points are read by the leading-number rule and written back
// in the number form, so that what the cashier sees is what is summed.

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace kasvel {

enum CartColumn : int {
  kBarcodeColumn = 0,     // "商品条码"
  kNameColumn = 1,        // "商品名称"
  kBasePriceColumn = 2,   // "原价"
  kFactorColumn = 3,      // "折扣"
  kQuantityColumn = 4,    // "数量"
  kPriceColumn = 5,       // "现价"
  kSubtotalColumn = 6,    // "小计"
  kGoodsIdColumn = 7,     // "id"
  kStockColumn = 8,       // "现有库存"
  kCostColumn = 9,        // "商品进价"
  kPointsColumn = 10,     // "积分"
  kCategoryColumn = 11,   // "分类"
  kCartColumns = 12
};

using CartRow = std::array<std::string, kCartColumns>;

// Current price, subtotal and, for a line that earns points, its points.
// `points_ratio` is asked once per line that earns points (the ratio is a
// setting the owner may change between two lines).
void recalculate_row(CartRow& row, const std::function<double()>& points_ratio);

// The points of a line: subtotal × ratio, rounded half away from zero.
std::string points_for(double subtotal, double ratio);

// Sum of one column as the cart sums it: a running text that starts empty and
// passes each partial sum through the number form. Empty for no rows.
std::string running_sum(const std::vector<CartRow>& rows, int column);

}  // namespace kasvel
