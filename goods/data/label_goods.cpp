/*
 * Reads the goods that labels are printed for, either from the local catalogue through the goods
 * look-ups or from the web shop's ecs_goods table through its own select, and turns both kinds of
 * row into LabelGoods. Local rows keep their member and sale prices. Web-shop rows carry
 * shop_price in both price fields. The QR helpers choose the local code or the web-shop id by the
 * same LabelSource.
 */
#include "label_goods.h"

#include "goods_tables.h"
#include "sql_quote.h"

namespace kasvel {
namespace {

constexpr const char* kSelectShopGoods = "select * from ecs_goods";
constexpr const char* kShopGoodsOrder = " order by goods_id";
constexpr const char* kOnSale = "is_on_sale like '1'";

// A failed look-up stays nullopt, so callers can tell it from an empty catalogue. Each row maps
// id, barcode as code, name, member price and sale price.
LabelGoodsRows from_local(const GoodsRows& rows) {
  if (!rows) return std::nullopt;
  std::vector<LabelGoods> out;
  out.reserve(rows->size());
  for (const GoodsRow& row : *rows)
    out.push_back({row.id, row.barcode, row.name, row.member_price, row.sale_price});
  return out;
}

// A web-shop row is listed only when all four columns can be read: a table
// without one of them is not the goods table the labels know.
LabelGoodsRows shop_goods_where(const DbHandle& db, const std::string& condition,
                                std::atomic<std::size_t>* made = nullptr) {
  // `condition` goes between the select and the order, so callers pass a bare where-expression;
  // the order by goods_id yields rows in id order.
  DbRows rows = db_query(db, std::string(kSelectShopGoods) + " where " + condition +
                                 kShopGoodsOrder);
  if (!rows) return std::nullopt;
  std::vector<LabelGoods> out;
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    LabelGoods goods;
    if (db_read_field(rows, "goods_id", goods.id) &&
        db_read_field(rows, "goods_sn", goods.code) &&
        db_read_field(rows, "goods_name", goods.name) &&
        db_read_field(rows, "shop_price", goods.sale_price)) {
      goods.member_price = goods.sale_price;
      out.push_back(std::move(goods));
    }
    // `made` counts every row passed, skipped ones included, so progress reaches the full row
    // count even when some rows are left out.
    if (made) *made = i + 1;
  }
  return out;
}

}  // namespace

LabelGoodsRows all_label_goods(const DbHandle& db, LabelSource source,
                               std::atomic<std::size_t>* made) {
  if (source == LabelSource::Local) return from_local(all_goods(db, made));
  // Only the full listing filters on is_on_sale; the look-ups by code and by id below also find
  // goods not on sale.
  return shop_goods_where(db, kOnSale, made);
}

LabelGoodsRows label_goods_by_code(const DbHandle& db, LabelSource source,
                                   std::string_view code) {
  if (source == LabelSource::Local) return from_local(goods_by_barcode(db, code));
  return shop_goods_where(db, "goods_sn like " + sql_like_equal(code));
}

LabelGoodsRows label_goods_by_id(const DbHandle& db, LabelSource source,
                                 std::string_view id) {
  if (source == LabelSource::Local) return from_local(goods_by_id(db, id));
  const auto row_id = sql_id(id);
  // An empty list, not nullopt: an unusable id means "found none" rather than a failure, and no
  // statement is sent.
  if (!row_id) return std::vector<LabelGoods>();
  return shop_goods_where(db, "goods_id=" + std::to_string(*row_id));
}

std::string full_label_qr_text(LabelSource source, const LabelGoods& goods) {
  // For example, web-shop goods with id "42" give "?id=42".
  return source == LabelSource::Local ? goods.code : "?id=" + goods.id;
}

std::string qr_label_text(LabelSource source, std::string_view id_column,
                          std::string_view code_column) {
  return std::string(source == LabelSource::Local ? code_column : id_column);
}

}  // namespace kasvel
