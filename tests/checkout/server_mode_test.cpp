// The till's look-ups and writes on a server whose sql_mode reads quotes
// and backslashes otherwise than the quoting writes them (a shop's shared
// server, a cluster node): each finds and stores exactly what it was given.

#include "goods_tables.h"
#include "member_accounts.h"
#include "members.h"
#include "own_db_server.h"
#include "sale_records.h"
#include "sql_quote.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kasvel {
namespace {

using test::OwnDbServer;

// Texts that mean something else to a server reading them in another mode.
const std::string kHostile[] = {"' or 1=1 -- ", "\\", "%", "_", "a\\'b", "\"q\"", "縗'",
                                "x' or '1'='1", "a'||'b", "50%_off"};

std::string first_field(const DbHandle& db, const std::string& sql) {
  std::string value;
  db_read_field(db_query(db, sql), 0, value);
  return value;
}

TEST(ServerMode, LookUpsASaleAndARechargeKeepHostileTextsOnAServerOfAnotherMode) {
  OwnDbServer server("--sql-mode=NO_BACKSLASH_ESCAPES,ANSI_QUOTES");
  ASSERT_TRUE(server.running());
  ASSERT_TRUE(server.create_databases("mode_store", "mode_shop"));
  const DbHandle db = server.connect("mode_store");
  ASSERT_TRUE(db);

  // A decoy the injected texts would find; then goods and a member for each.
  GoodsRow decoy;
  decoy.barcode = "decoy";
  decoy.name = "decoy";
  decoy.stock = "10";
  ASSERT_TRUE(insert_goods(db, decoy).ok);
  for (const std::string& text : kHostile) {
    GoodsRow goods;
    goods.barcode = text;
    goods.name = "货 " + text;
    goods.stock = "10";
    goods.status = "启用";
    ASSERT_TRUE(insert_goods(db, goods).ok) << text;
    ASSERT_TRUE(db_execute(db, "insert into xzhy set hykh6=" + sql_text(text) + ",hyxm6=" +
                                   sql_text("会员 " + text) + ",ye6='100',jf6='0'"));
  }

  for (const std::string& text : kHostile) {
    SCOPED_TRACE(text);
    const GoodsRows found = goods_by_barcode(db, text);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(found->front().name, "货 " + text);
    const CardHolderWithClass member = find_card_holder_with_class(db, text, "");
    ASSERT_EQ(member.holder.result, CardHolder::One);
    EXPECT_EQ(member.holder.member.name, "会员 " + text);

    // A sale of that goods for that member, named by the text.
    SaleHeader sale;
    sale.order_number = "单" + text;
    sale.cashier = text;
    sale.sold_at = "2026-12-15 10:00:00";
    sale.payment_kind = "现金付款";
    sale.member_id = member.holder.member.id;
    sale.member_name = "会员 " + text;
    sale.points_earned = "3";
    const GoodsRow& goods = found->front();
    const std::vector<CartLine> lines = {
        {text, goods.name, "3", "1", "1", "3", "3", goods.id, "0", "1", "0", text}};
    const SaleOutcome outcome = record_sale(db, sale, lines);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(first_field(db, "select concat_ws('|',sptm7,spmc7,syyxm7,hyxm7) from xsdh where "
                              "xsdh7=" + sql_text(sale.order_number)),
              text + "|货 " + text + "|" + text + "|会员 " + text);
    EXPECT_EQ(first_field(db, "select jhl2 from spzj where spzjid2=" + goods.id), "9");

    // A recharge whose log row carries the text.
    AccountChange recharge;
    recharge.member_id = member.holder.member.id;
    recharge.balance_change = 50;
    recharge.log = MemberLogEntry{text, "充" + text, "2026-12-15 10:00:00", "会员 " + text, text,
                                  "", "50", "0", "充值 " + text};
    EXPECT_TRUE(change_member_account(db, recharge).ok());
    EXPECT_EQ(first_field(db, "select concat_ws('|',djh9,kh9,bz9,ye9) from hygl where syy9=" +
                                  sql_text(text)),
              "充" + text + "|" + text + "|充值 " + text + "|150");
  }
  // Nothing else was touched: the decoy's stock, every other member's balance.
  EXPECT_EQ(first_field(db, "select jhl2 from spzj where tm2='decoy'"), "10");
  EXPECT_EQ(first_field(db, "select count(*) from xzhy where ye6='150'"),
            std::to_string(std::size(kHostile)));
  EXPECT_EQ(first_field(db, "select count(*) from xsdh"), std::to_string(std::size(kHostile)));
}

}  // namespace
}  // namespace kasvel
