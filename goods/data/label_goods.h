#pragma once
// The goods that shelf labels are printed for: the shop's own catalogue
// (spzj on the store connection) or the web shop's goods (ecs_goods on the
// shop connection), read into one shape so that listing and printing do not
// care where a row came from. The web shop's table is only read here.
//
// Values are texts exactly as stored. No Qt.

#include "database.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kasvel {

enum class LabelSource { Local, Shop };

struct LabelGoods {
  std::string id;            // spzjid2, or goods_id
  std::string code;          // tm2, or goods_sn
  std::string name;          // pm2, or goods_name
  std::string member_price;  // hyj2, or shop_price
  std::string sale_price;    // xsj2, or shop_price

  bool operator==(const LabelGoods&) const = default;
};

// Nothing (nullopt) when there is no connection or the statement failed;
// otherwise the readable rows in the order of their ids.
using LabelGoodsRows = std::optional<std::vector<LabelGoods>>;

// Local: every goods row. Web shop: the goods on sale (is_on_sale '1').
// `made`, when given, counts the rows read so far.
LabelGoodsRows all_label_goods(const DbHandle& db, LabelSource source,
                               std::atomic<std::size_t>* made = nullptr);
// The goods whose code is exactly `code` (pattern characters match only
// themselves); in the web shop also goods not on sale. An empty code finds
// the goods without a code.
LabelGoodsRows label_goods_by_code(const DbHandle& db, LabelSource source,
                                   std::string_view code);
// The goods with this id; a text that is no id finds none, and is not
// asked about.
LabelGoodsRows label_goods_by_id(const DbHandle& db, LabelSource source,
                                 std::string_view id);

// The text of the QR picture on a full label: the goods code of local goods,
// "?id=" and the id for web-shop goods (the web shop's goods page).
std::string full_label_qr_text(LabelSource source, const LabelGoods& goods);
// The text of a QR-only label, from a list row: the code (column "SKU") of
// local goods, the bare id (column "ID") of web-shop goods.
std::string qr_label_text(LabelSource source, std::string_view id_column,
                          std::string_view code_column);

}  // namespace kasvel
