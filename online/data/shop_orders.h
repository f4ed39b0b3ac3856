#pragma once
// Cross-border orders in the web shop's database: the buyer (ecs_users) and
// the buyer's consignee and customs data (ecs_user_address), the payment
// kinds offered (ecs_payment) and their ids (ecs_touch_payment), an order
// stored whole (ecs_order_info with its ecs_order_goods rows) and its
// payment recorded (the order marked paid and the store's sales row, in one
// transaction). Values are texts exactly as stored. No Qt.

#include "consignee_row.h"
#include "crossborder_sales.h"
#include "database.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kasvel {

struct WebUserRow {
  std::string user_id;
  std::string user_name;
  std::string email;
  std::string card;  // user_card, the bound member card
};

// Each read below gives nothing (nullopt) when there is no connection or
// the statement failed, so that an order is never placed on a failed read
// taken for "no such buyer" or "no payment kinds"; otherwise what it found,
// which may be none.
template <typename T>
using ShopLookup = std::optional<std::optional<T>>;

// The buyer of an order: the web user of this id when one is known (the
// login and the registration hand it over, so a name two users share finds
// the one chosen), else of this name (pattern characters match only
// themselves; the last in id order when several share it).
ShopLookup<WebUserRow> buyer_of_order(const DbHandle& db, std::string_view user_id,
                                      std::string_view user_name);
// The user's consignee data: the row stored last; none for an empty id,
// which is not asked about.
ShopLookup<ConsigneeRow> consignee_of_web_user(const DbHandle& db, std::string_view user_id);
// The names of the payment kinds offered (enabled '1'), in id order.
std::optional<std::vector<std::string>> offered_payment_kinds(const DbHandle& db);
// The pay_id of a payment kind by its name, from ecs_touch_payment; the
// last in id order; none when no row names it.
ShopLookup<std::string> touch_payment_id(const DbHandle& db, std::string_view pay_name);

// What the till puts into an order; the other columns hold the shop's
// fixed values for an order placed at the till (country 1, order status 1,
// unpaid, free express delivery).
struct ShopOrder {
  std::string order_sn;
  std::string user_id;
  std::string consignee;
  std::string email;
  std::string province;
  std::string city;
  std::string district;
  std::string address;
  std::string phone;
  std::string id_number;
  std::string pay_id;
  std::string pay_name;
  std::string amount;    // goods_amount and order_amount, "128.5"
  std::string add_time;  // Unix seconds
};

struct ShopOrderLine {
  std::string goods_id;
  std::string goods_name;
  std::string goods_sn;
  std::string quantity;  // goods_number
  std::string price;     // goods_price
};

enum class StoreResult {
  Stored,
  AlreadyStored,  // recorded by an earlier send, not again now
  Failed,         // nothing was stored
  Unknown,        // the connection failed at the commit and nobody could look
};

struct OrderSubmission {
  StoreResult result = StoreResult::Failed;
  std::string order_id;  // the id the database gave the order
  std::string error;     // why it is not stored, for the cashier (UTF-8)
};

// The order row and all its goods rows (one statement) in one transaction,
// every statement's outcome checked; the order id is the one the insert
// gave. When the commit's answer is lost the order is looked for on a new
// connection (by its number, time and buyer) before anything is reported.
OrderSubmission store_shop_order(const DbHandle& db, const ShopOrder& order,
                                 const std::vector<ShopOrderLine>& lines);

struct ShopOrderPayment {
  std::string order_id;
  std::string amount;    // money_paid, "128.5"
  std::string paid_at;   // pay_time, a date-time text
  std::string trade_no;
  std::string store_database;  // where the sales row goes ([shop] "Name word")
  CrossBorderSaleRow sale;     // its order_number is the order's order_sn
};

struct PaymentRecording {
  StoreResult result = StoreResult::Failed;
  std::string error;
};

// Marks the order paid, requiring exactly the one order of this id and
// number, and adds its sales row in the store database, in one transaction
// on the web shop's connection. An order whose sales row is stored already
// is not recorded again (AlreadyStored). A lost commit answer is settled by
// looking for the sales row on a new connection.
PaymentRecording record_shop_order_payment(const DbHandle& db, const ShopOrderPayment& payment);

}  // namespace kasvel
