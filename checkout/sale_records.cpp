/*
 * Writes a finished till sale into the store database as SQL text, built from column/value pairs
 * with every value passed through sql_text. record_sale runs in one DbTransaction: it lowers each
 * line's stock, then charges or credits the member, then inserts one sales row per cart line, and
 * commits only after every step succeeded. A failing step returns failed() with its message.
 * record_no_code_sale writes a single row without a transaction.
 */
#include "sale_records.h"

#include "numbers.h"
#include "sql_quote.h"

#include <map>

namespace kasvel {
namespace {

// "a='x',b='y'" from column/value pairs, every value escaped.
std::string assignments(const std::vector<std::pair<const char*, std::string>>& values) {
  std::string out;
  for (const auto& [column, value] : values) {
    // Each pair after the first is preceded by a comma, so an empty list gives an empty text.
    if (!out.empty()) out += ",";
    out += column;
    out += "=" + sql_text(value);
  }
  return out;
}

// The columns every sales row carries: the line's own texts plus the header's order, member,
// payment and cashier fields, repeated on each row of the sale.
std::vector<std::pair<const char*, std::string>> sales_row(const SaleHeader& sale,
                                                            const CartRow& line) {
  return {{"xsdh7", sale.order_number},   {"sptm7", line[kBarcodeColumn]},
          {"spmc7", line[kNameColumn]},   {"yj7", line[kBasePriceColumn]},
          {"zk7", line[kFactorColumn]},   {"sl7", line[kQuantityColumn]},
          {"xj7", line[kPriceColumn]},    {"xiaoji7", line[kSubtotalColumn]},
          {"ssk7", sale.amount},          {"hyxm7", sale.member_name},
          {"hydj7", sale.member_class},   {"gsye7", sale.member_balance},
          {"gsjf7", sale.member_points},  {"xssj7", sale.sold_at},
          {"syyxm7", sale.cashier},       {"hykh7", sale.card_number},
          {"fkfs7", sale.payment_kind}};
}

SaleOutcome failed(std::string why) {
  SaleOutcome o;
  o.error = std::move(why);
  return o;
}

// Runs a statement that must change exactly the rows it names.
bool run_changing(const DbHandle& db, const std::string& sql) {
  DbOutcome r = db_run(db, sql);
  // A statement that succeeds but touches no row counts as a failure, so an update whose where
  // clause matched nothing stops the sale.
  return r.ok && r.affected > 0;
}

// Reads one text column of a row locked for this transaction.
bool read_locked(const DbHandle& db, const std::string& sql, const char* column, std::string& out) {
  // The appended "for update" locks the row read until the transaction ends; no row, or a column
  // that cannot be read, gives false.
  DbRows rows = db_query(db, sql + " for update");
  return rows && db_row_count(rows) > 0 && db_read_field(rows, column, out);
}

}  // namespace

SaleOutcome record_sale(const DbHandle& db, const SaleHeader& sale,
                        const std::vector<CartRow>& lines, const CardCharge* charge) {
  if (!db) return failed("数据库未连接");
  DbTransaction transaction(db);
  if (!transaction.ok()) return failed("数据库未连接");
  SaleOutcome outcome;

  // Stock: the stock stored now minus this sale's quantity, per line, so two
  // lines of one goods both count and a sale made elsewhere meanwhile stays.
  for (const CartRow& line : lines) {
    // A line without a usable goods id stops the sale at that line; the id goes into the SQL as a
    // number, not as quoted text.
    auto id = sql_id(line[kGoodsIdColumn]);
    if (!id) return failed("商品“" + line[kNameColumn] + "”没有商品编号");
    const std::string where = "spzjid2=" + std::to_string(*id);
    std::string stock;
    if (!read_locked(db, "select jhl2 from spzj where " + where, "jhl2", stock))
      return failed("商品“" + line[kNameColumn] + "”已不存在");
    // Example: stock "10" and two lines of one goods with quantities 3 and 2; the first line reads
    // 10 and stores 7, the second reads that 7 within this transaction and stores 5.
    const std::string after =
        number_text(text_to_number(stock) - text_to_number(line[kQuantityColumn]));
    if (!run_changing(db, "update spzj set jhl2=" + sql_text(after) + " where " + where))
      return failed("商品“" + line[kNameColumn] + "”的库存无法保存");
  }

  if (!sale.member_id.empty() && (sale.add_points || charge)) {
    auto id = sql_id(sale.member_id);
    if (!id) return failed("会员编号无效");
    const std::string where = "xzhyid6=" + std::to_string(*id);
    DbRows member = db_query(db, "select ye6, jf6 from xzhy where " + where + " for update");
    std::string balance, points;
    if (!member || db_row_count(member) == 0 || !db_read_field(member, "ye6", balance) ||
        !db_read_field(member, "jf6", points))
      return failed("会员已不存在");
    std::vector<std::pair<const char*, std::string>> changes;
    if (charge) {
      const double amount = text_to_number(charge->amount);
      if (!text_has_number(charge->amount) || !above_zero(amount))
        return failed("扣款金额必须大于0");
      // A charge larger than the card balance fails the sale; with balance "50" and a charge of
      // "20", "30" is stored and returned as balance_after.
      if (clearly_more(amount, text_to_number(balance))) return failed("卡内余额不足");
      outcome.balance_after = number_text(text_to_number(balance) - amount);
      changes.push_back({"ye6", outcome.balance_after});
    }
    // The stored points are handed back even when none are added, so the caller can show the
    // member's current points.
    outcome.points_after = points;
    if (sale.add_points) {
      outcome.points_after =
          number_text(text_to_number(points) + text_to_number(sale.points_earned));
      changes.push_back({"jf6", outcome.points_after});
    }
    // The list is never empty here: the branch is entered only with a charge or added points, and
    // each of them pushes one column.
    if (!run_changing(db, "update xzhy set " + assignments(changes) + " where " + where))
      return failed("会员积分或余额无法保存");
  } else if (charge) {
    return failed("没有读取到会员卡信息");
  }

  for (const CartRow& line : lines) {
    auto row = sales_row(sale, line);
    if (sale.write_cost) row.push_back({"spjj7", line[kCostColumn]});
    // Customs data go only with goods of the customs category; no category
    // set means no customs goods.
    if (sale.write_customs && !sale.customs_category.empty() &&
        line[kCategoryColumn] == sale.customs_category) {
      row.push_back({"sfz_sjh", sale.customs.phone});
      row.push_back({"sfz_xm", sale.customs.name});
      row.push_back({"sfz_sfzh", sale.customs.id_number});
      row.push_back({"sfz_dz", sale.customs.address});
    }
    if (!run_changing(db, "insert into xsdh set " + assignments(row)))
      return failed("销售记录无法保存");
    // A reminder row, with the status "未联系", is written only when both the start and the due date
    // are given.
    if (!sale.reminder_start.empty() && !sale.reminder_due.empty()) {
      std::string reminder = assignments({{"tixokssj", sale.reminder_start},
                                          {"tixojssj", sale.reminder_due},
                                          {"tixodh", sale.order_number},
                                          {"tixotxgl", "未联系"}});
      if (!run_changing(db, "insert into tixo set " + reminder))
        return failed("提醒记录无法保存");
    }
  }
  if (!transaction.commit()) return failed("数据库无法保存本次销售");
  outcome.ok = true;
  return outcome;
}

// The no-code sale writes one sales row, without a transaction, and touches neither stock nor
// member.
SaleOutcome record_no_code_sale(const DbHandle& db, const SaleHeader& sale,
                                const std::string& remark) {
  if (!db) return failed("数据库未连接");
  CartRow line{};
  line[kBarcodeColumn] = "未获取条码";
  line[kNameColumn] = remark;
  // Example: an amount of "12.5" fills base price, price and subtotal with "12.5", and factor and
  // quantity are "1", so the row reads as one item at that price.
  line[kBasePriceColumn] = line[kPriceColumn] = line[kSubtotalColumn] = sale.amount;
  line[kFactorColumn] = "1";
  line[kQuantityColumn] = "1";
  if (!run_changing(db, "insert into xsdh set " + assignments(sales_row(sale, line))))
    return failed("销售记录无法保存");
  SaleOutcome o;
  o.ok = true;
  return o;
}

}  // namespace kasvel
