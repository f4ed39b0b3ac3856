/*
 * Keeps where the goods pages stand as plain row arithmetic, and builds the text and picture
 * address each tile shows.
 */
#include "crossborder_tiles.h"

namespace kasvel {

void CrossBorderPaging::reset(int rows) {
  page_size = kTilesPerPage;
  // Rounds up: 11 rows give 2 + 1 = 3 pages, and 0 rows give 0, so next() then finds nothing.
  page_count = rows / page_size + (rows % page_size != 0 ? 1 : 0);
  next_page = 1;
  prev_start = -1;
}

std::optional<int> CrossBorderPaging::next() {
  if (page_count < next_page) return std::nullopt;
  const int first = (next_page - 1) * page_size;
  // Showing page 2 (first row 5) sets 0; showing page 1 sets -5, so previous() has none.
  prev_start = first - page_size;
  ++next_page;
  return first;
}

std::optional<int> CrossBorderPaging::previous() {
  if (prev_start < 0) return std::nullopt;
  --next_page;
  const int first = prev_start;
  prev_start -= page_size;
  return first;
}

std::string tile_text(const ShopGoods& goods) {
  return goods.id + "#*#" + goods.name + "\r\n售价：" + goods.price + "元";
}

std::string picture_address(std::string_view web_address, std::string_view picture) {
  return std::string(web_address) + "/" + std::string(picture);
}

}  // namespace kasvel
