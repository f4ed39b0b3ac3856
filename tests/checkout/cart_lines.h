#pragma once
// Lines put into a sale as given: neither merged nor priced, as a test
// wants a cart to start from. Goods entered at the till go through
// Sale::add_line instead.

#include "sale.h"

#include <vector>

namespace kasvel::test {

inline void put_lines(Sale& sale, const std::vector<CartLine>& more) {
  std::vector<CartLine> lines = sale.lines();
  lines.insert(lines.end(), more.begin(), more.end());
  sale.set_lines(lines);
}

}  // namespace kasvel::test
