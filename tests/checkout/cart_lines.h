#pragma once
// Lines put into a sale as given, not merged (priced and summed, as every
// change of a sale leaves it), as a test wants a cart to start from. Goods
// entered at the till go through Sale::add_line instead.

#include "sale.h"

#include <vector>

namespace kasvel::test {

inline void put_lines(Sale& sale, const std::vector<CartLine>& more, double points_ratio = 1) {
  std::vector<CartLine> lines = sale.lines();
  lines.insert(lines.end(), more.begin(), more.end());
  sale.set_lines(lines, points_ratio);
}

}  // namespace kasvel::test
