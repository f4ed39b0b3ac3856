/*
 * Checks the goods table functions against the test's own database through the GoodsTest fixture's
 * store_db slot, using tdb's direct SQL as the independent check. Rows are inserted with
 * insert_goods or add_goods, read back by id, barcode or name, updated, deleted, and the flag
 * readers and barcode generator are tried case by case. A look-up's result tests false when
 * nothing could be read, as with no connection, and holds an empty list when the read worked but
 * nothing matched.
 */
#include "goods_fixture.h"
#include "goods_tables.h"

#include <deque>

namespace kasvel {
namespace {

using namespace test;

using GoodsTablesTest = GoodsTest;

GoodsRow sample_row() {
  GoodsRow row;
  // Every column member, reached by its member pointer in kGoodsColumns, gets "值" plus its own
  // column name, so a value stored in the wrong column shows up: yxdz2 must come back as "值yxdz2".
  for (const GoodsColumn& c : kGoodsColumns) row.*c.member = std::string("值") + c.column;
  row.name = "縗'可乐\\";  // a GBK trail byte 0x5C, a quote and a backslash
  row.status = "启用";
  return row;
}

TEST_F(GoodsTablesTest, AFullRowGoesInAndComesBackColumnForColumn) {
  GoodsRow row = sample_row();
  DbOutcome outcome = insert_goods(store_db, row);
  ASSERT_TRUE(outcome.ok);
  // The id comes from the insert, so the whole-row comparison below also checks that goods_by_id
  // returns the same id.
  row.id = std::to_string(outcome.insert_id);
  EXPECT_EQ(tdb.scalar("select pm2 from spzj"), "縗'可乐\\");
  EXPECT_EQ(tdb.scalar("select yxdz2 from spzj"), "值yxdz2");

  GoodsRows found = goods_by_id(store_db, row.id);
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ(found->front(), row);
}

TEST_F(GoodsTablesTest, BarcodesAreNotUniqueAndLookUpsMatchWholeTexts) {
  add_goods("690", "可乐");
  add_goods("690", "雪碧");
  add_goods("6%0", "芬达");
  add_goods("abc", "百分之%百");
  struct Case {
    const char* what;
    // A plain function pointer lets one case table drive all three look-ups, since they share this
    // signature.
    GoodsRows (*look_up)(const DbHandle&, std::string_view);
    const char* key;
    std::vector<std::string> names;
  };
  const Case kCases[] = {
      {"shared barcode", goods_by_barcode, "690", {"可乐", "雪碧"}},
      {"percent matches only itself", goods_by_barcode, "6%0", {"芬达"}},
      {"underscore is no wildcard", goods_by_barcode, "6_0", {}},
      {"letter case is ignored", goods_by_barcode, "ABC", {"百分之%百"}},
      {"name contains", goods_name_contains, "乐", {"可乐"}},
      {"contains a percent sign", goods_name_contains, "%", {"百分之%百"}},
      {"empty word lists all", goods_name_contains, "", {"可乐", "雪碧", "芬达", "百分之%百"}},
      {"whole name", goods_by_name, "可", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    GoodsRows rows = c.look_up(store_db, c.key);
    ASSERT_TRUE(rows);
    std::vector<std::string> names;
    for (const GoodsRow& r : *rows) names.push_back(r.name);
    EXPECT_EQ(names, c.names);
  }
  EXPECT_EQ(all_goods(store_db)->size(), 4u);
  // An id that is no integer names no goods, and is never sent.
  const std::uint64_t sent = store_db.get()->statements_sent();
  // The result is an empty list, not a false result: the refused id counts as a read that matched
  // nothing.
  EXPECT_EQ(goods_by_id(store_db, "1 or 1=1"), std::vector<GoodsRow>{});
  EXPECT_EQ(store_db.get()->statements_sent(), sent);
}

TEST_F(GoodsTablesTest, WithoutAConnectionLookUpsSayNothingWasRead) {
  EXPECT_FALSE(all_goods(nullptr));
  EXPECT_FALSE(all_categories(nullptr));
  EXPECT_FALSE(barcode_in_use(nullptr, "1"));
  EXPECT_FALSE(insert_goods(nullptr, GoodsRow{}).ok);
}

TEST_F(GoodsTablesTest, FlagsAreReadByExactComparison) {
  struct Case {
    const char* value;
    bool sold, offered, points, discount;
    const char* editor;
  };
  // Sold and points are on only for exactly "启用", offered and discount are off only for exactly
  // "禁用", so "", "启用 " and "是" split the four readers; editor_flag turns anything other than "启用"
  // into "禁用".
  const Case kCases[] = {
      {"启用", true, true, true, true, "启用"},
      {"禁用", false, false, false, false, "禁用"},
      {"", false, true, false, true, "禁用"},
      {"启用 ", false, true, false, true, "禁用"},
      {"是", false, true, false, true, "禁用"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    GoodsRow row;
    row.status = row.earns_points = row.discount = c.value;
    EXPECT_EQ(sold_by_direct_entry(row), c.sold);
    EXPECT_EQ(offered_in_barcode_choice(row), c.offered);
    EXPECT_EQ(earns_points(row), c.points);
    EXPECT_EQ(discount_allowed(row), c.discount);
    EXPECT_EQ(editor_flag(c.value), c.editor);
  }
}

TEST_F(GoodsTablesTest, UpdatesNeedAnExistingRowAndCanKeepTheStoredStock) {
  std::string id = add_goods("690", "可乐", "10");
  GoodsRow row = goods_by_id(store_db, id)->front();
  row.name = "可口可乐";
  row.stock = "3";
  // With Keep, jhl2 stays at the stored 10 while the new name is written; the default call on the
  // next line writes the row's stock of 3.
  EXPECT_TRUE(update_goods(store_db, row, StockColumn::Keep).ok);
  EXPECT_EQ(tdb.scalar("select concat(pm2,'/',jhl2) from spzj"), "可口可乐/10");
  EXPECT_TRUE(update_goods(store_db, row).ok);
  EXPECT_EQ(tdb.scalar("select jhl2 from spzj"), "3");
  EXPECT_TRUE(update_goods_stock(store_db, id, "2.5").ok);
  EXPECT_EQ(tdb.scalar("select jhl2 from spzj"), "2.5");

  // Unchanged values still count as done (rows matched, not changed).
  EXPECT_TRUE(update_goods(store_db, row).ok);

  // An empty id, an unknown id 999 and a non-integer id "x" each make the update fail rather than
  // touch no row quietly.
  GoodsRow gone = row;
  gone.id = "";
  EXPECT_FALSE(update_goods(store_db, gone).ok);
  gone.id = "999";
  EXPECT_FALSE(update_goods(store_db, gone).ok);
  EXPECT_FALSE(update_goods_stock(store_db, "x", "1").ok);

  // Deleting an id that matches no row reports false.
  EXPECT_FALSE(delete_goods(store_db, "999"));
  EXPECT_TRUE(delete_goods(store_db, id));
  EXPECT_EQ(count("spzj"), "0");
}

TEST_F(GoodsTablesTest, GeneratedCodesAvoidBarcodesInUse) {
  add_goods("6939219000001", "可乐");
  add_goods("6939219000002", "雪碧");
  // Each draw becomes the tail after the prefix 6939219; the first two draws hit stored barcodes,
  // so the third draw, 000003, gives the code.
  std::deque<std::string> draws = {"000001", "000002", "000003", "000004"};
  auto next = [&] {
    std::string d = draws.front();
    draws.pop_front();
    return d;
  };
  EXPECT_EQ(unused_goods_code(store_db, next), "6939219000003");

  // Without a database to ask there is no code: one nobody checked may be
  // another goods' barcode.
  draws = {"000001"};
  // No code comes back here even though a draw is still waiting.
  EXPECT_EQ(unused_goods_code(nullptr, next), std::nullopt);

  // With no draw function given, only the shape of the code can be checked: 13 digits beginning
  // with 6939219.
  const std::string code = unused_goods_code(store_db).value_or("");
  ASSERT_EQ(code.size(), 13u);
  EXPECT_EQ(code.substr(0, 7), "6939219");
  EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos);
}

TEST_F(GoodsTablesTest, CategoriesAndSuppliersKeepDuplicatesAndOrder) {
  ASSERT_TRUE(insert_category(store_db, "饮料").ok);
  ASSERT_TRUE(insert_category(store_db, "零食").ok);
  ASSERT_TRUE(insert_category(store_db, "饮料").ok);
  ASSERT_TRUE(insert_supplier(store_db, "可乐公司").ok);
  NamedRows categories = all_categories(store_db);
  ASSERT_TRUE(categories);
  ASSERT_EQ(categories->size(), 3u);
  EXPECT_EQ((*categories)[0].name, "饮料");
  EXPECT_EQ((*categories)[1].name, "零食");
  EXPECT_EQ((*categories)[2].name, "饮料");
  EXPECT_EQ(all_suppliers(store_db)->front().name, "可乐公司");

  // Goods hold the category by name: deleting it leaves them as they are.
  add_goods("690", "可乐");
  EXPECT_TRUE(delete_category(store_db, (*categories)[0].id));
  // A second delete of the same id fails, and so does deleting by the name, because
  // delete_category takes an id.
  EXPECT_FALSE(delete_category(store_db, (*categories)[0].id));
  EXPECT_FALSE(delete_category(store_db, "饮料"));
  EXPECT_EQ(tdb.scalar("select fl2 from spzj"), "饮料");
  EXPECT_EQ(all_categories(store_db)->size(), 2u);
}

}  // namespace
}  // namespace kasvel
