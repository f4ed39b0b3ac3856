#include "sale_records.h"

#include "goods_tables.h"
#include "member_accounts.h"
#include "members.h"
#include "numbers.h"
#include "sql_quote.h"

namespace kasvel {
namespace {

SqlColumns sales_row(const SaleHeader& sale, const CartRow& line) {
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

// Why a statement failed, after what could not be stored.
std::string statement_failed(const DbHandle& db, const std::string& what) {
  return what + "：" + db_failure_text(db_last_error(db));
}

bool is_customs_line(const SaleHeader& sale, const CartRow& line) {
  return sale.write_customs && !sale.customs_category.empty() &&
         line[kCategoryColumn] == sale.customs_category;
}

// Whether the sales rows of this sale carry the buyer's customs data: only
// lines of the customs category do, and no category set means none.
bool carries_customs(const SaleHeader& sale, const std::vector<CartRow>& lines) {
  for (const CartRow& line : lines)
    if (is_customs_line(sale, line)) return true;
  return false;
}

// All the sales rows of the sale in one statement: a sale costs the same
// number of round trips to the server whatever its number of lines (a till
// on the remote server pays every one in network time). Lines outside the
// customs category get the columns' own empty texts for the buyer.
std::string sales_rows_statement(const SaleHeader& sale, const std::vector<CartRow>& lines) {
  const bool customs = carries_customs(sale, lines);
  std::string values;
  std::string columns;
  for (const CartRow& line : lines) {
    SqlColumns row = sales_row(sale, line);
    if (sale.write_cost) row.push_back({"spjj7", line[kCostColumn]});
    if (customs) {
      const bool carries = is_customs_line(sale, line);
      row.push_back({"sfz_sjh", carries ? sale.customs.phone : ""});
      row.push_back({"sfz_xm", carries ? sale.customs.name : ""});
      row.push_back({"sfz_sfzh", carries ? sale.customs.id_number : ""});
      row.push_back({"sfz_dz", carries ? sale.customs.address : ""});
    }
    if (columns.empty()) columns = sql_column_list(row);
    values += (values.empty() ? "" : ",") + sql_values(row);
  }
  return "insert into xsdh " + columns + " values " + values;
}

// One reminder row per cart line, in one statement.
std::string reminder_rows_statement(const SaleHeader& sale, std::size_t lines) {
  const SqlColumns row = {{"tixokssj", sale.reminder_start},
                          {"tixojssj", sale.reminder_due},
                          {"tixodh", sale.order_number},
                          {"tixotxgl", "未联系"}};
  std::string values;
  for (std::size_t i = 0; i < lines; ++i) values += (i ? "," : "") + sql_values(row);
  return "insert into tixo " + sql_column_list(row) + " values " + values;
}

// One run of the sale's transaction, in a fixed number of statements: the
// goods rows locked and their stock written (two), the member's row locked
// and written (two), the sales rows (one) and the reminder rows (one). False
// when it cannot be stored, with the reason in `outcome.error`.
bool write_sale(const DbHandle& db, const SaleHeader& sale, const std::vector<CartRow>& lines,
                const std::vector<StockChange>& stock, const CardCharge* charge,
                SaleOutcome& outcome) {
  // Stock: the stock stored now minus this sale's quantities, so two lines
  // of one goods both count and a sale made elsewhere meanwhile stays.
  const StockChangeResult changed = change_goods_stock(db, stock);
  if (changed.status == StockChangeResult::Status::Missing) {
    for (std::size_t i = 0; i < lines.size() && outcome.error.empty(); ++i)
      if (stock[i].id == changed.missing_id)
        outcome.error = "商品“" + lines[i][kNameColumn] + "”已不存在";
    return false;
  }
  if (changed.status != StockChangeResult::Status::Changed) {
    outcome.error = statement_failed(db, "商品库存无法保存");
    return false;
  }

  if (!sale.member_id.empty() && (sale.add_points || charge)) {
    AccountChange change;
    change.member_id = sale.member_id;
    if (charge) {
      change.balance_change = -text_to_number(charge->amount);
      change.keep_balance_above_zero = true;
    }
    if (sale.add_points) change.points_change = text_to_number(sale.points_earned);
    // The till's sale writes no account log row: the log lists recharges
    // and points adjustments.
    const AccountOutcome account = change_member_account_in(db, change);
    switch (account.result) {
      case AccountResult::Done:
        break;
      case AccountResult::Failed:
      case AccountResult::Unknown:
        outcome.error = statement_failed(db, "会员积分或余额无法保存");
        return false;
      default:
        outcome.error = account_result_text(account.result);
        return false;
    }
    outcome.points_after = account.points_after;
    if (charge) outcome.balance_after = account.balance_after;
  }

  if (lines.empty()) return true;
  if (!db_write(db, sales_rows_statement(sale, lines)).ok) {
    outcome.error = statement_failed(db, "销售记录无法保存");
    return false;
  }
  if (!sale.reminder_start.empty() && !sale.reminder_due.empty() &&
      !db_write(db, reminder_rows_statement(sale, lines.size())).ok) {
    outcome.error = statement_failed(db, "提醒记录无法保存");
    return false;
  }
  return true;
}

// After a commit whose answer was lost, the sale is looked for on a new
// connection before anything is said: its order number, sale time and
// cashier together name its rows. Found means stored, as after a commit the
// server confirmed; absent means nothing of it was stored.
SaleOutcome settle_unknown_sale(const DbHandle& lost, const SaleHeader& sale,
                                bool rows_expected) {
  SaleOutcome o;
  o.unknown = true;
  o.error = "保存时与数据库的连接中断，无法确认单据号" + sale.order_number +
            "的销售是否已经保存。请不要重新收款：连接恢复后先查询这张单据。";
  if (!rows_expected) return o;
  DbHandle db = db_reopen_after_unknown_commit(lost);
  if (!db) return o;
  DbRows rows = db_query(db, "select count(*) from xsdh where xsdh7=" +
                                 sql_text(sale.order_number) + " and xssj7=" +
                                 sql_text(sale.sold_at) + " and syyxm7=" + sql_text(sale.cashier));
  std::string count;
  if (!rows || !db_read_field(rows, 0, count)) return o;
  o.unknown = false;
  if (count == "0") {
    o.error = "与数据库的连接中断";
    return o;
  }
  o.error.clear();
  o.ok = true;
  // What the commit wrote into the member's row, as stored now.
  if (sql_id(sale.member_id)) {
    const MemberLookup member = find_member_by_id(db, sale.member_id);
    if (member.found == Found::Yes) {
      o.balance_after = member.member.balance;
      o.points_after = member.member.points;
    }
  }
  return o;
}

}  // namespace

SaleOutcome record_sale(const DbHandle& db, const SaleHeader& sale,
                        const std::vector<CartRow>& lines, const CardCharge* charge) {
  if (!db) return failed("数据库未连接");
  // One stock change per line, in cart order; the stock routine takes the
  // locks in ascending id order.
  std::vector<StockChange> stock;
  stock.reserve(lines.size());
  for (const CartRow& line : lines) {
    auto id = sql_id(line[kGoodsIdColumn]);
    if (!id) return failed("商品“" + line[kNameColumn] + "”没有商品编号");
    stock.push_back({*id, -text_to_number(line[kQuantityColumn])});
  }
  if (charge) {
    if (!text_has_number(charge->amount) || !above_zero(text_to_number(charge->amount)))
      return failed("扣款金额必须大于0");
    if (sale.member_id.empty()) return failed("没有读取到会员卡信息");
  }
  if (!sale.member_id.empty() && (sale.add_points || charge) && !sql_id(sale.member_id))
    return failed("会员编号无效");

  SaleOutcome outcome;
  const DbCommit result = db_run_transaction(db, [&](const DbHandle& tx) {
    outcome = SaleOutcome{};
    return write_sale(tx, sale, lines, stock, charge, outcome);
  });
  const bool customs = carries_customs(sale, lines);
  switch (result) {
    case DbCommit::Committed:
      outcome.ok = true;
      outcome.customs_stored = customs;
      return outcome;
    case DbCommit::Unknown: {
      SaleOutcome settled = settle_unknown_sale(db, sale, !lines.empty());
      settled.customs_stored = settled.ok && customs;
      return settled;
    }
    case DbCommit::Failed:
      break;
  }
  if (outcome.error.empty()) outcome.error = statement_failed(db, "数据库无法保存本次销售");
  return outcome;
}

SaleOutcome record_no_code_sale(const DbHandle& db, const SaleHeader& sale,
                                const std::string& remark) {
  if (!db) return failed("数据库未连接");
  CartRow line{};
  line[kBarcodeColumn] = "未获取条码";
  line[kNameColumn] = remark;
  line[kBasePriceColumn] = line[kPriceColumn] = line[kSubtotalColumn] = sale.amount;
  line[kFactorColumn] = "1";
  line[kQuantityColumn] = "1";
  const std::string insert = "insert into xsdh set " + sql_assignments(sales_row(sale, line));
  // A transaction of its own, so that a connection lost at its end is told
  // apart from a refused row.
  const DbCommit result =
      db_run_transaction(db, [&](const DbHandle& tx) { return db_write(tx, insert).ok; });
  if (result == DbCommit::Unknown) return settle_unknown_sale(db, sale, true);
  if (result == DbCommit::Failed) return failed(statement_failed(db, "销售记录无法保存"));
  SaleOutcome o;
  o.ok = true;
  return o;
}

}  // namespace kasvel
