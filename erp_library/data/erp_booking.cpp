#include "erp_booking.h"

#include "clock.h"
#include "database.h"
#include "gbk.h"
#include "ledgrox.h"
#include "numbers.h"
#include "sql_quote.h"

#include <optional>

namespace kasvel {
namespace {

// Positions of the arguments (0-based).
enum Argument {
  kOrderNo = 0,
  kAcceptName,
  kCardId,
  kPostCode,
  kTelephone,
  kMobile,
  kProvince,
  kCity,
  kArea,
  kAddress,
  kUnused,
  kGoodsNo,
  kGoodsName,
  kQuantity,
  kPartnerId,
  kPartnerKey,
};

struct Partner {
  std::string user_id;
  std::string partner_id;
  std::string money;
};

struct Goods {
  std::string number;
  std::string name;
  std::string price = "0";
  std::string cost = "0";
};

// The partner row whose id is exactly the caller's, locked: the balance is
// read and written within this transaction, so two bookings at once both
// count. The look-up's `like` ignores case; the id and key must match byte
// for byte.
enum class PartnerLookup { Found, Missing, Refused, Failed };

PartnerLookup lock_partner(const DbHandle& db, const ErpArguments& a, Partner& out) {
  DbRows rows = db_query(db, "select user_id,partner_id,user_key,user_money from userinfo "
                             "where partner_id like " + sql_like_equal(a[kPartnerId]) +
                             " order by user_id for update");
  if (!rows) return PartnerLookup::Failed;
  const std::uint64_t count = db_row_count(rows);
  for (std::uint64_t i = 0; i < count; ++i, db_next_row(rows)) {
    if (db_field(rows, "partner_id") != a[kPartnerId]) continue;
    if (db_field(rows, "user_key") != a[kPartnerKey]) return PartnerLookup::Refused;
    out.user_id = db_field(rows, "user_id");
    out.partner_id = db_field(rows, "partner_id");
    out.money = db_field(rows, "user_money");
    return PartnerLookup::Found;
  }
  return PartnerLookup::Missing;
}

}  // namespace

bool copy_erp_arguments(const char* const (&raw)[16], ErpArguments& out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::string gbk = raw[i] ? std::string(raw[i]) : std::string();
    std::string text = gbk_to_utf8(gbk);
    // Only text that goes back to the very same bytes is stored: a byte
    // that is not GBK would reach the database as something else.
    const std::optional<std::string> back = utf8_to_gbk(text);
    if (!back || *back != gbk) return false;
    out[i] = std::move(text);
  }
  return true;
}

bool erp_quantity_accepted(const std::string& quantity) {
  return text_is_number(quantity) && above_zero(text_to_number(quantity)) &&
         number_fits_stored_text(quantity);
}

int book_erp_order(const ErpArguments& a, ErpOrderKind kind, const ErpServer& server) {
  // The profile's time-out bounds each round trip of the booking, and a
  // wait for its connection to open again.
  const std::chrono::milliseconds timeout = std::chrono::seconds(server.timeout);
  const DbTimeLimit limit({timeout, std::chrono::milliseconds(0), timeout});
  DbHandle db = db_connect(server.host, server.user, server.password, server.database,
                           server.port);
  if (!db) return LEDGROX_NO_CONNECTION;

  const DateTime now = SystemClock().now();
  const std::string now_text = long_date_time_text(now);
  const std::string timeup_id = document_number(now);
  const bool charged = kind == ErpOrderKind::Charged;

  int refusal = LEDGROX_NOT_STORED;
  auto work = [&](const DbHandle& tx) -> bool {
    refusal = LEDGROX_NOT_STORED;
    Partner partner;
    switch (lock_partner(tx, a, partner)) {
      case PartnerLookup::Found:
        break;
      case PartnerLookup::Missing:
        refusal = LEDGROX_NO_PARTNER;
        return false;
      case PartnerLookup::Refused:
        refusal = LEDGROX_REFUSED;
        return false;
      case PartnerLookup::Failed:
        return false;
    }
    // Goods that are not in the list are booked at no amount under the
    // caller's number and name.
    Goods goods{a[kGoodsNo], a[kGoodsName]};
    DbRows rows = db_query(tx, "select goods_no,goods_name,goods_price,goods_cost from goodsinfo "
                               "where goods_no like " + sql_like_equal(a[kGoodsNo]) +
                               " order by goods_id limit 1");
    if (!rows) return false;
    if (db_row_count(rows) > 0) {
      goods.number = db_field(rows, "goods_no");
      goods.name = db_field(rows, "goods_name");
      goods.price = db_field(rows, "goods_price");
      goods.cost = db_field(rows, "goods_cost");
      // A charged order is priced from these texts: one that is no number
      // ("abc", "1,000") would charge what its leading digits give (0, 1).
      // A free order books no amount, so it does not depend on them.
      if (charged && (!text_is_number(goods.price) || !text_is_number(goods.cost))) {
        refusal = LEDGROX_BAD_PRICE;
        return false;
      }
    }
    // Amounts in decimal, as the program adds balances: one that the
    // stored text cannot hold exactly is refused, never rounded.
    const std::optional<std::string> amount = exact_product_text(a[kQuantity], goods.price);
    const std::optional<std::string> cost = exact_product_text(a[kQuantity], goods.cost);
    const std::optional<std::string> profit =
        amount && cost ? exact_sum_text(*amount, -text_to_number(*cost)) : std::nullopt;
    if (!amount || !profit) {
      refusal = LEDGROX_INEXACT;
      return false;
    }
    std::string balance;
    if (charged) {
      // A balance that is no number ("abc", "1,000") is not overwritten with
      // what its leading digits would give.
      if (!text_is_number(partner.money)) {
        refusal = LEDGROX_BAD_BALANCE;
        return false;
      }
      const std::optional<std::string> after =
          exact_sum_text(partner.money, -text_to_number(*amount));
      if (!after) {
        refusal = LEDGROX_INEXACT;
        return false;
      }
      balance = *after;
    }

    const SqlColumns movement = {
        {"user_id", partner.user_id},
        {"admin_user", ""},
        {"amount", "-" + (charged ? *amount : std::string("0"))},
        {"add_time", now_text},
        {"paid_time", now_text},
        {"admin_note", ""},
        {"user_note", ""},
        {"process_type", "订单交易"},
        {"payment", "余额"},
        {"is_paid", ""},
    };
    if (!db_write(tx, "insert into useraccount set " + sql_assignments(movement)).ok) return false;
    if (charged) {
      const std::optional<long long> id = sql_id(partner.user_id);
      if (!id) return false;
      if (!db_write(tx, "update userinfo set " + sql_assignments({{"user_money", balance}}) +
                            " where user_id=" + std::to_string(*id))
               .ok)
        return false;
    }
    const SqlColumns order = {
        {"timeup_id", timeup_id},
        {"order_no", a[kOrderNo]},
        {"accept_name", a[kAcceptName]},
        {"card_id", a[kCardId]},
        {"post_code", a[kPostCode]},
        {"telphone", a[kTelephone]},
        {"mobile", a[kMobile]},
        {"province", a[kProvince]},
        {"city", a[kCity]},
        {"area", a[kArea]},
        {"address", a[kAddress]},
        {"message", ""},
        {"goods_no", goods.number},
        {"goods_name", goods.name},
        {"quantity", a[kQuantity]},
        {"goods_amount", charged ? *amount : "0"},
        {"profit", charged ? *profit : "0"},
        {"partner_id", partner.partner_id},
        {"invoice_no", ""},
        {"orderstatus", charged ? "未发货" : "自行发货"},
        {"upstatus", "已同步"},
        {"intotime", now_text},
        {"uptime", ""},
        {"look", "是"},
    };
    return db_write(tx, "insert into orderinfo set " + sql_assignments(order)).ok;
  };

  switch (db_run_transaction(db, work)) {
    case DbCommit::Committed:
      return LEDGROX_BOOKED;
    case DbCommit::Failed:
      // A server that stopped answering (its time-out ran out) or went away
      // before the commit: nothing was stored.
      if (refusal == LEDGROX_NOT_STORED && db_connection_broke(db_last_error(db)))
        return LEDGROX_NO_CONNECTION;
      return refusal;
    case DbCommit::Unknown:
      break;
  }
  // The answer to COMMIT was lost: the order row, found by its document
  // number with the caller's order and partner, tells whether it was stored.
  if (!db_lost_write_settled(db)) return LEDGROX_OUTCOME_UNKNOWN;
  const DbHandle& fresh = db;
  DbRows found = db_query(fresh, "select order_id from orderinfo where timeup_id=" +
                                     sql_text(timeup_id) + " and order_no=" +
                                     sql_text(a[kOrderNo]) + " and partner_id like " +
                                     sql_like_equal(a[kPartnerId]) + " limit 1");
  if (!found) return LEDGROX_OUTCOME_UNKNOWN;
  return db_row_count(found) > 0 ? LEDGROX_BOOKED : LEDGROX_NOT_STORED;
}

}  // namespace kasvel
