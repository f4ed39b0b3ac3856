#pragma once
// The goods tiles of the cross-border panel: five a page, paged forwards
// and backwards through the goods list, each showing a text and a picture
// fetched from the web shop. No widgets.

#include "shop_goods.h"

#include <optional>
#include <string>
#include <string_view>

namespace kasvel {

inline constexpr int kTilesPerPage = 5;

// Where the pages stand. After page p has been shown, next_page is p + 1
// and prev_start (p − 2) × 5.
struct CrossBorderPaging {
  int page_size = kTilesPerPage;
  int page_count = 0;   // goods ÷ 5, rounded up
  int next_page = 1;    // the page the next-page step shows (1-based)
  int prev_start = -1;  // first row of the page before the one shown; < 0: none

  // A new list of `rows` goods; the next-page step shows page 1.
  void reset(int rows);
  // The first row of the page the next-page step shows, now the page on
  // show; none after the last page (nothing changes).
  std::optional<int> next();
  // The first row of the page before the one on show, now the page on
  // show; none on the first page (nothing changes).
  std::optional<int> previous();
};

// A tile's text: the id and the name on the first line, the price on the
// second ("12#*#奶粉\r\n售价：89.00元").
std::string tile_text(const ShopGoods& goods);
// The address of a goods picture below the shop's web address.
std::string picture_address(std::string_view web_address, std::string_view picture);

}  // namespace kasvel
