/*
 * Reads the web shop's buyers, consignee rows and payment kinds, and writes a till order and later
 * its payment, each write as one transaction through db_run_transaction. Reads return a nested
 * optional, so a failed statement (outer nullopt) stays apart from a row that is not there (inner
 * none). store_shop_order inserts the order row, then its goods rows under the id that insert
 * returned. record_shop_order_payment checks for the store's sales row, marks the order paid and
 * adds that sales row. When a commit's answer is lost, both writes look the result up again once
 * db_lost_write_settled allows, and report Unknown when they cannot tell.
 */
#include "shop_orders.h"

#include "sql_quote.h"

namespace kasvel {
namespace {

// The caller's text, a full-width colon, then db_failure_text of the handle's last error code; it
// must be called before anything else runs on the handle, or the error read is a later one.
std::string statement_failed(const DbHandle& db, const std::string& what) {
  return what + "：" + db_failure_text(db_last_error(db));
}

// The columns of an order row in the order the shop's own pages write them.
SqlColumns order_columns(const ShopOrder& o) {
  // Besides the till's values, fixed ones are written: country 1, order status 1, shipping and pay
  // status 0, shipping id 1 with its delivery name, and nothing paid. The amount fills both
  // goods_amount and order_amount, so an order of "128.5" starts owing 128.5.
  return {{"order_sn", o.order_sn},     {"user_id", o.user_id},
          {"consignee", o.consignee},   {"email", o.email},
          {"country", "1"},             {"province", o.province},
          {"city", o.city},             {"district", o.district},
          {"address", o.address},       {"tel", o.phone},
          {"shenfen", o.id_number},     {"order_status", "1"},
          {"shipping_status", "0"},     {"pay_status", "0"},
          {"shipping_id", "1"},         {"shipping_name", "快递包邮"},
          {"pay_id", o.pay_id},         {"pay_name", o.pay_name},
          {"goods_amount", o.amount},   {"money_paid", "0"},
          {"order_amount", o.amount},   {"add_time", o.add_time}};
}

SqlColumns goods_columns(const std::string& order_id, const ShopOrderLine& l) {
  return {{"order_id", order_id},   {"goods_id", l.goods_id},
          {"goods_name", l.goods_name}, {"goods_sn", l.goods_sn},
          {"goods_number", l.quantity}, {"market_price", "0"},
          {"goods_price", l.price},  {"is_real", "1"}};
}

// One multi-row insert: every line gives the same column names in the same order, so the column
// list taken from the first line fits each value group. lines must not be empty, since front() is
// read; store_shop_order checks that before calling.
std::string goods_insert(const std::string& order_id, const std::vector<ShopOrderLine>& lines) {
  std::string values;
  // Groups are joined by commas, with none before the first: two lines give "values
  // <first>,<second>".
  for (const ShopOrderLine& line : lines)
    values += (values.empty() ? "" : ",") + sql_values(goods_columns(order_id, line));
  return "insert into ecs_order_goods " + sql_column_list(goods_columns(order_id, lines.front())) +
         " values " + values;
}

// The first column of a query's first row; none when it could not be read.
std::optional<std::string> first_value(const DbHandle& db, const std::string& sql) {
  // A failed query and a first field that cannot be read both give nullopt, so the caller cannot
  // tell them apart.
  DbRows rows = db_query(db, sql);
  std::string value;
  if (!rows || !db_read_field(rows, 0, value)) return std::nullopt;
  return value;
}

// After a lost commit answer: the order stored by that commit, found by its
// number, time and buyer with all its goods rows.
OrderSubmission settle_unknown_order(const DbHandle& lost, const ShopOrder& order,
                                     std::size_t line_count) {
  // Starts as Unknown with the cashier's warning, which is what is returned whenever the check
  // below cannot finish.
  OrderSubmission o;
  o.result = StoreResult::Unknown;
  o.error = "保存订单时与数据库的连接中断，无法确认订单" + order.order_sn +
            "是否已经保存。请不要收款：连接恢复后先查询这张订单。";
  // Until the lost write is settled, a lookup could miss a commit still under way, so nothing is
  // asked.
  if (!db_lost_write_settled(lost)) return o;
  const DbHandle& db = lost;
  // Order number, time and buyer together pick the order; of several matches, the one with the
  // highest id.
  DbRows rows = db_query(db, "select order_id from ecs_order_info where order_sn=" +
                                 sql_text(order.order_sn) + " and add_time=" +
                                 sql_text(order.add_time) + " and user_id=" +
                                 sql_text(order.user_id) + " order by order_id desc limit 1");
  if (!rows) return o;
  // The lookup answered and found no such order, so the commit did not store it: Failed.
  if (db_row_count(rows) == 0) {
    o.result = StoreResult::Failed;
    o.error = "与数据库的连接中断，订单没有保存";
    return o;
  }
  const std::string id = db_field(rows, "order_id");
  const auto goods = first_value(db, "select count(*) from ecs_order_goods where order_id=" +
                                         sql_text(id));
  // The count comes back as text and is compared with the number of lines, e.g. "3" for three
  // lines; a different or unreadable count leaves the result Unknown rather than Stored.
  if (!goods || *goods != std::to_string(line_count)) return o;
  o.result = StoreResult::Stored;
  o.order_id = id;
  o.error.clear();
  return o;
}

}  // namespace

ShopLookup<WebUserRow> buyer_of_order(const DbHandle& db, std::string_view user_id,
                                      std::string_view user_name) {
  // Text that sql_id reads as an id is matched exactly; otherwise the name goes through
  // sql_like_equal, and the highest user_id wins.
  const auto id = sql_id(user_id);
  const std::string where = id ? "user_id=" + std::to_string(*id)
                               : "user_name like " + sql_like_equal(user_name);
  DbRows rows = db_query(db, "select user_id,user_name,email,user_card from ecs_users where " +
                                 where + " order by user_id desc limit 1");
  if (!rows) return std::nullopt;
  if (db_row_count(rows) == 0) return std::optional<WebUserRow>();
  return WebUserRow{db_field(rows, "user_id"), db_field(rows, "user_name"),
                    db_field(rows, "email"), db_field(rows, "user_card")};
}

ShopLookup<ConsigneeRow> consignee_of_web_user(const DbHandle& db, std::string_view user_id) {
  // An empty id gives "found none" without a query.
  if (user_id.empty()) return std::optional<ConsigneeRow>();
  DbRows rows = db_query(db, "select * from ecs_user_address where user_id=" +
                                 sql_text(user_id) + " order by address_id desc limit 1");
  if (!rows) return std::nullopt;
  if (db_row_count(rows) == 0) return std::optional<ConsigneeRow>();
  ConsigneeRow row;
  row.user_id = db_field(rows, "user_id");
  row.consignee = db_field(rows, "consignee");
  row.email = db_field(rows, "email");
  row.country = db_field(rows, "country");
  row.province = db_field(rows, "province");
  row.city = db_field(rows, "city");
  row.district = db_field(rows, "district");
  row.address = db_field(rows, "address");
  row.phone = db_field(rows, "tel");
  row.id_number = db_field(rows, "shenfen");
  return row;
}

std::optional<std::vector<std::string>> offered_payment_kinds(const DbHandle& db) {
  // A failed query gives nullopt, while no enabled rows give an empty list.
  DbRows rows = db_query(db, "select pay_name from ecs_payment where enabled like '1' order by pay_id");
  if (!rows) return std::nullopt;
  std::vector<std::string> names;
  // The counter bounds the walk by the row count, while db_next_row moves the cursor on after each
  // read.
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows))
    names.push_back(db_field(rows, "pay_name"));
  return names;
}

ShopLookup<std::string> touch_payment_id(const DbHandle& db, std::string_view pay_name) {
  DbRows rows = db_query(db, "select pay_id from ecs_touch_payment where pay_name like " +
                                 sql_like_equal(pay_name) + " order by pay_id desc limit 1");
  if (!rows) return std::nullopt;
  if (db_row_count(rows) == 0) return std::optional<std::string>();
  return db_field(rows, "pay_id");
}

OrderSubmission store_shop_order(const DbHandle& db, const ShopOrder& order,
                                 const std::vector<ShopOrderLine>& lines) {
  OrderSubmission out;
  if (!db) {
    out.error = "网站数据库未连接";
    return out;
  }
  if (lines.empty()) {
    out.error = "订单没有商品";
    return out;
  }
  const std::string order_insert = "insert into ecs_order_info set " +
                                   sql_assignments(order_columns(order));
  const DbCommit result = db_run_transaction(db, [&](const DbHandle& tx) {
    // Reset so that nothing from an earlier run of the body is carried into this one.
    out = OrderSubmission{};
    const DbOutcome stored = db_write(tx, order_insert);
    // An insert id of 0 is taken as failure too, since the goods rows need a real order id.
    if (!stored.ok || stored.insert_id == 0) {
      out.error = statement_failed(tx, "订单无法保存");
      return false;
    }
    out.order_id = std::to_string(stored.insert_id);
    const DbOutcome goods = db_write(tx, goods_insert(out.order_id, lines));
    // Every line must make exactly one row: two lines with affected 1 fail the whole order, and
    // the order row is dropped with it.
    if (!goods.ok || goods.affected != lines.size()) {
      out.error = statement_failed(tx, "订单商品无法保存");
      return false;
    }
    return true;
  });
  switch (result) {
    case DbCommit::Committed:
      out.result = StoreResult::Stored;
      return out;
    case DbCommit::Unknown:
      // The out built inside the body is discarded; settle_unknown_order reports only from its own
      // lookup.
      return settle_unknown_order(db, order, lines.size());
    case DbCommit::Failed:
      break;
  }
  out.result = StoreResult::Failed;
  // Nothing was stored, so the id taken from the rolled-back insert is not reported.
  out.order_id.clear();
  // When the body succeeded but the commit failed, no error was set inside, so the connection's
  // error is used.
  if (out.error.empty()) out.error = statement_failed(db, "订单无法保存");
  return out;
}

PaymentRecording record_shop_order_payment(const DbHandle& db, const ShopOrderPayment& payment) {
  PaymentRecording out;
  // The order id is checked first, so a missing id is reported even without a connection.
  const auto order_id = sql_id(payment.order_id);
  if (!order_id) {
    out.error = "没有已保存的订单";
    return out;
  }
  if (!db) {
    out.error = "网站数据库未连接";
    return out;
  }
  const std::string sale_count = crossborder_sale_count(payment.store_database, payment.sale);
  // Pay status 2, the amount paid, nothing left owing; the where clause needs both the id and the
  // order number to match.
  const std::string update =
      "update ecs_order_info set " +
      sql_assignments({{"pay_status", "2"},
                       {"money_paid", payment.amount},
                       {"order_amount", "0"},
                       {"pay_time", payment.paid_at},
                       {"trade_no", payment.trade_no}}) +
      " where order_id=" + std::to_string(*order_id) +
      " and order_sn=" + sql_text(payment.sale.order_number);
  const std::string sale_insert = crossborder_sale_insert(payment.store_database, payment.sale);
  // Set inside the body and read after it, to tell "already recorded" apart from a failure; reset
  // on each run of the body, like out.
  bool already = false;
  const DbCommit result = db_run_transaction(db, [&](const DbHandle& tx) {
    out = PaymentRecording{};
    already = false;
    const auto count = first_value(tx, sale_count);
    if (!count) {
      out.error = statement_failed(tx, "销售记录无法读取");
      return false;
    }
    // A sales row already there means an earlier send recorded the payment: the body returns false
    // so nothing changes, and the result is AlreadyStored.
    if (*count != "0") {
      already = true;
      return false;
    }
    const DbOutcome marked = db_write(tx, update);
    // Exactly one row must change: 0 means no order with this id and number, and more than one
    // would mark other orders too.
    if (!marked.ok || marked.affected != 1) {
      // A statement that ran, or left error code 0, but touched the wrong number of rows is
      // reported as a missing or duplicated order; a real statement error is reported with its
      // text.
      out.error = marked.ok || db_last_error(tx) == 0
                      ? "订单" + payment.sale.order_number + "不存在或不止一张"
                      : statement_failed(tx, "订单无法标记为已付款");
      return false;
    }
    if (!db_write(tx, sale_insert).ok) {
      out.error = statement_failed(tx, "销售记录无法保存");
      return false;
    }
    return true;
  });
  // Checked before the switch, because the transaction the body declined would otherwise be
  // handled as a failure.
  if (already) {
    out.result = StoreResult::AlreadyStored;
    return out;
  }
  switch (result) {
    case DbCommit::Committed:
      out.result = StoreResult::Stored;
      return out;
    case DbCommit::Unknown: {
      out.result = StoreResult::Unknown;
      out.error = "记录付款时与数据库的连接中断，无法确认订单" + payment.sale.order_number +
                  "的付款是否已经记录。请不要重新收款：连接恢复后先查询这张订单。";
      // Until the lost write is settled, the sales row is not looked for and the result stays
      // Unknown.
      if (!db_lost_write_settled(db)) return out;
      const DbHandle& again = db;
      const auto count = first_value(again, sale_count);
      if (!count) return out;
      // The sales row shows whether this transaction committed: count "0" means it did not, any
      // other count that it did.
      if (*count == "0") {
        out.result = StoreResult::Failed;
        out.error = "与数据库的连接中断，付款没有记录";
      } else {
        out.result = StoreResult::Stored;
        out.error.clear();
      }
      return out;
    }
    case DbCommit::Failed:
      break;
  }
  out.result = StoreResult::Failed;
  if (out.error.empty()) out.error = statement_failed(db, "付款无法记录");
  return out;
}

}  // namespace kasvel
