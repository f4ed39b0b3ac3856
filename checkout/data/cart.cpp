#include "cart.h"

#include "numbers.h"

#include <cmath>

namespace kasvel {

void recalculate_row(CartRow& row, const std::function<double()>& points_ratio) {
  row[kPriceColumn] =
      number_text(text_to_number(row[kBasePriceColumn]) * text_to_number(row[kFactorColumn]));
  row[kSubtotalColumn] =
      number_text(text_to_number(row[kPriceColumn]) * text_to_number(row[kQuantityColumn]));
  // Points of 0 mark goods that earn none; they stay 0 whatever the line
  // becomes.
  if (!near_zero(text_to_number(row[kPointsColumn])))
    row[kPointsColumn] = points_for(text_to_number(row[kSubtotalColumn]), points_ratio());
}

std::string points_for(double subtotal, double ratio) {
  return number_text(round_half_away(subtotal * ratio, 0));
}

std::string running_sum(const std::vector<CartRow>& rows, int column) {
  std::string sum;
  for (const CartRow& row : rows)
    sum = number_text(text_to_number(row[column]) + text_to_number(sum));
  return sum;
}

}  // namespace kasvel
