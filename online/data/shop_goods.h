#pragma once
// The web shop's goods and categories as the cross-border panel and cart
// read them: ecs_goods and ecs_category on the shop connection, only read.
// Values are texts exactly as stored. No Qt.

#include "database.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kasvel {

struct ShopGoods {
  std::string id;       // goods_id
  std::string name;     // goods_name
  std::string price;    // shop_price
  std::string code;     // goods_sn, the goods code (SKU)
  std::string picture;  // goods_img: the picture's path below the shop's web address

  bool operator==(const ShopGoods&) const = default;
};

struct ShopCategory {
  std::string id;    // cat_id
  std::string name;  // cat_name

  bool operator==(const ShopCategory&) const = default;
};

// Nothing (nullopt) when there is no connection or the statement failed;
// otherwise the rows in the order of their ids.
using ShopGoodsRows = std::optional<std::vector<ShopGoods>>;

// The goods on sale (is_on_sale '1'). `made`, when given, counts the rows
// made so far as they are made: the whole list is read apart, and its
// notice shows how far it has got.
ShopGoodsRows shop_goods_on_sale(const DbHandle& db, std::atomic<std::size_t>* made = nullptr);
// The goods of one category, on sale or not; a text that is no id finds
// none, and is not asked about.
ShopGoodsRows shop_goods_of_category(const DbHandle& db, std::string_view category_id);
// The goods whose name contains `text` (pattern characters match only
// themselves), on sale or not; an empty text finds every goods.
ShopGoodsRows shop_goods_named_like(const DbHandle& db, std::string_view text);
// The goods with this id; a text that is no id finds none, and is not
// asked about.
ShopGoodsRows shop_goods_by_id(const DbHandle& db, std::string_view id);

std::optional<std::vector<ShopCategory>> shop_categories(const DbHandle& db);

}  // namespace kasvel
