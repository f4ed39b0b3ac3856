/*
 * Reads ecs_goods and ecs_category on a given connection and turns each row's fields into
 * ShopGoods or ShopCategory values. All the goods reads go through goods_where, which puts their
 * condition into one select ordered by goods_id. The public reads differ only in the condition
 * they build, and the two id reads check the id with sql_id before any query is sent.
 */
#include "shop_goods.h"

#include "sql_quote.h"

namespace kasvel {
namespace {

constexpr const char* kSelectGoods = "select * from ecs_goods where ";
constexpr const char* kGoodsOrder = " order by goods_id";
constexpr const char* kSelectCategories = "select * from ecs_category order by cat_id";

ShopGoodsRows goods_where(const DbHandle& db, const std::string& condition,
                          std::atomic<std::size_t>* made = nullptr) {
  DbRows rows = db_query(db, kSelectGoods + condition + kGoodsOrder);
  if (!rows) return std::nullopt;
  std::vector<ShopGoods> out;
  out.reserve(db_row_count(rows));
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    out.push_back({db_field(rows, "goods_id"), db_field(rows, "goods_name"),
                   db_field(rows, "shop_price"), db_field(rows, "goods_sn"),
                   db_field(rows, "goods_img")});
    // Stored after each row, so a reader on another thread sees 1, 2, 3… as the rows are made.
    if (made) *made = i + 1;
  }
  return out;
}

}  // namespace

ShopGoodsRows shop_goods_on_sale(const DbHandle& db, std::atomic<std::size_t>* made) {
  return goods_where(db, "is_on_sale like '1'", made);
}

ShopGoodsRows shop_goods_of_category(const DbHandle& db, std::string_view category_id) {
  const auto id = sql_id(category_id);
  // A text sql_id rejects gives an empty list without a query, not the nullopt of a failed read.
  if (!id) return std::vector<ShopGoods>();
  // cat_id may be a text column: compared as text, so its index serves.
  return goods_where(db, "cat_id like " + sql_like_equal(std::to_string(*id)));
}

ShopGoodsRows shop_goods_named_like(const DbHandle& db, std::string_view text) {
  return goods_where(db, "goods_name like " + sql_like_contains(text));
}

ShopGoodsRows shop_goods_by_id(const DbHandle& db, std::string_view id) {
  const auto row_id = sql_id(id);
  if (!row_id) return std::vector<ShopGoods>();
  // Only the parsed number's text reaches the statement, not the text as given.
  return goods_where(db, "goods_id=" + std::to_string(*row_id));
}

std::optional<std::vector<ShopCategory>> shop_categories(const DbHandle& db) {
  DbRows rows = db_query(db, kSelectCategories);
  if (!rows) return std::nullopt;
  std::vector<ShopCategory> out;
  out.reserve(db_row_count(rows));
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows))
    out.push_back({db_field(rows, "cat_id"), db_field(rows, "cat_name")});
  return out;
}

}  // namespace kasvel
