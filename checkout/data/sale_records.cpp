#include "sale_records.h"

#include "clock.h"
#include "goods_tables.h"
#include "member_accounts.h"
#include "members.h"
#include "numbers.h"
#include "sql_quote.h"

#include <array>
#include <cmath>
#include <map>
#include <set>

namespace kasvel {
namespace {

// A sales row is the sale's order number, then the line's columns, then the
// sale's columns; the columns of a multi-row insert follow the same order.
SqlColumns line_columns(const CartLine& line) {
  return {{"sptm7", line.barcode},          {"spmc7", line.name},
          {"yj7", line.base_price.text()},  {"zk7", line.factor.text()},
          {"sl7", line.quantity.text()},    {"xj7", line.price.text()},
          {"xiaoji7", line.subtotal.text()}};
}

SqlColumns sale_columns(const SaleHeader& sale) {
  return {{"ssk7", sale.amount},          {"hyxm7", sale.member_name},
          {"hydj7", sale.member_class},   {"gsye7", sale.member_balance},
          {"gsjf7", sale.member_points},  {"xssj7", sale.sold_at},
          {"syyxm7", sale.cashier},       {"hykh7", sale.card_number},
          {"fkfs7", sale.payment_kind}};
}

SqlColumns sales_row(const SaleHeader& sale, const CartLine& line) {
  SqlColumns row = {{"xsdh7", sale.order_number}};
  const SqlColumns of_line = line_columns(line), of_sale = sale_columns(sale);
  row.insert(row.end(), of_line.begin(), of_line.end());
  row.insert(row.end(), of_sale.begin(), of_sale.end());
  return row;
}

SaleOutcome failed(std::string why) {
  SaleOutcome o;
  o.error = std::move(why);
  return o;
}

// Why a statement failed, after what could not be stored.
std::string statement_failed(const DbHandle& db, const std::string& what) {
  const unsigned error = db_last_error(db);
  // Another till held the rows past the wait the server gives a sale (well
  // within the trip's time): the goods or the member are busy, and the
  // link is fine.
  if (error == 1205) return "商品或会员正被其他收银台使用，请稍后重试（错误1205）";
  return what + "：" + db_failure_text(error);
}

bool is_customs_line(const SaleHeader& sale, const CartLine& line) {
  return sale.write_customs && !sale.customs_category.empty() &&
         line.category == sale.customs_category;
}

// Whether the sales rows of this sale carry the buyer's customs data: only
// lines of the customs category do, and no category set means none.
bool carries_customs(const SaleHeader& sale, const std::vector<CartLine>& lines) {
  for (const CartLine& line : lines)
    if (is_customs_line(sale, line)) return true;
  return false;
}

// All the sales rows of the sale in one statement: a sale costs the same
// number of round trips to the server whatever its number of lines (a till
// on the remote server pays every one in network time). Lines outside the
// customs category get the columns' own empty texts for the buyer.
struct RowsInsert {
  std::string columns;            // "(a,b,...)"
  std::vector<std::string> rows;  // "x,y,..." per row
};

// Appends the values of `columns`, each quoted, after a comma unless `out`
// is still empty.
void append_quoted(std::string& out, const SqlColumns& columns) {
  for (const auto& [column, value] : columns) {
    if (!out.empty()) out += ',';
    out += sql_text(value);
  }
}

// "(x,y,...),(x,y,...)": the rows as a list of values.
std::string values_list(const RowsInsert& rows) {
  std::size_t size = 0;
  for (const std::string& row : rows.rows) size += row.size() + 3;
  std::string out;
  out.reserve(size);
  for (const std::string& row : rows.rows) {
    if (!out.empty()) out += ',';
    out += '(';
    out += row;
    out += ')';
  }
  return out;
}

std::string values_insert(const std::string& table, const RowsInsert& rows) {
  return "insert into " + table + " " + rows.columns + " values " + values_list(rows);
}

// Up to this many rows, a flagged insert takes a select a row: the server
// makes a table of values once, at about the cost of five such selects, and
// then takes each row of it for less than a select costs.
constexpr std::size_t kRowsAsSelects = 5;

// The rows taken only while `condition` holds: the insert of a trip whose
// earlier statement decided whether it applies. Many rows are one table of
// values named with the insert's own columns (a table of values named after
// its first row's values would refuse a first row holding one text twice).
std::string flagged_insert(const std::string& table, const RowsInsert& rows,
                           const std::string& condition) {
  std::string insert = "insert into " + table + " " + rows.columns;
  if (rows.rows.size() > kRowsAsSelects)
    return insert + " with sent_rows " + rows.columns + " as (values " + values_list(rows) +
           ") select * from sent_rows where " + condition;
  for (std::size_t i = 0; i < rows.rows.size(); ++i)
    insert += (i ? " union all select " : " select ") + rows.rows[i] + " from dual where " +
              condition;
  return insert;
}

RowsInsert sales_rows(const SaleHeader& sale, const std::vector<CartLine>& lines) {
  RowsInsert out;
  if (lines.empty()) return out;
  const bool customs = carries_customs(sale, lines);
  SqlColumns columns = sales_row(sale, lines.front());
  if (sale.write_cost) columns.push_back({"spjj7", {}});
  const SqlColumns buyer = {{"sfz_sjh", sale.customs.phone},
                            {"sfz_xm", sale.customs.name},
                            {"sfz_sfzh", sale.customs.id_number},
                            {"sfz_dz", sale.customs.address}};
  if (customs) columns.insert(columns.end(), buyer.begin(), buyer.end());
  out.columns = sql_column_list(columns);
  // What every row of the sale repeats is quoted once, not once a line.
  const std::string order = sql_text(sale.order_number);
  std::string of_sale, of_buyer, of_no_buyer;
  append_quoted(of_sale, sale_columns(sale));
  if (customs) {
    append_quoted(of_buyer, buyer);
    append_quoted(of_no_buyer, SqlColumns(buyer.size(), {"", ""}));
  }
  out.rows.reserve(lines.size());
  for (const CartLine& line : lines) {
    std::string row = order;
    append_quoted(row, line_columns(line));
    row += ',';
    row += of_sale;
    if (sale.write_cost) {
      row += ',';
      row += sql_text(line.cost.text());
    }
    if (customs) {
      row += ',';
      row += is_customs_line(sale, line) ? of_buyer : of_no_buyer;
    }
    out.rows.push_back(std::move(row));
  }
  return out;
}

std::string sales_rows_statement(const SaleHeader& sale, const std::vector<CartLine>& lines) {
  return values_insert("xsdh", sales_rows(sale, lines));
}

// One reminder row per cart line.
RowsInsert reminder_rows(const SaleHeader& sale, std::size_t lines) {
  const SqlColumns row = {{"tixokssj", sale.reminder_start},
                          {"tixojssj", sale.reminder_due},
                          {"tixodh", sale.order_number},
                          {"tixotxgl", "未联系"}};
  std::string values;
  append_quoted(values, row);
  return {sql_column_list(row), std::vector<std::string>(lines, values)};
}

std::string reminder_rows_statement(const SaleHeader& sale, std::size_t lines) {
  return values_insert("tixo", reminder_rows(sale, lines));
}

bool wants_reminders(const SaleHeader& sale) {
  return !sale.reminder_start.empty() && !sale.reminder_due.empty();
}

// The rows stored under the sale's order number and cashier: an earlier
// send of this sale, or another sale that drew the same number (two in one
// second, or two at times that print alike, with the same random digits).
std::string of_number(const SaleHeader& sale) {
  return "from xsdh where xsdh7=" + sql_text(sale.order_number) +
         " and syyxm7=" + sql_text(sale.cashier);
}

// Counts them: none means the number is free for this sale.
std::string stored_sale_count(const SaleHeader& sale) { return "select count(*) " + of_number(sale); }

// What tells the sales of one number apart: the sending each row came with
// (whether it holds this sending's time) and the lines each stored.
std::string stored_lines_statement(const SaleHeader& sale) {
  return "select xssj7=" + sql_text(sale.sold_at) + ",sptm7,sl7,xj7,xiaoji7 " + of_number(sale);
}

// Whose rows lie under the sale's number and cashier.
enum class NumberHolder { None, ThisSending, AnotherSale };

// Read from the rows of stored_lines_statement: this very sending is stored
// when the rows of its time are its lines exactly, a row of the same goods,
// quantity, price and subtotal for every line, no more and no fewer. A
// sending again keeps the time the sale was first sent with, so it finds
// them. Any other rows are another sale's: one that drew the same number
// (two tills logged in as one cashier in one second, or at two times that
// print alike), whatever lines it holds, a part of these or more.
NumberHolder number_holder(const DbRows& rows, const std::vector<CartLine>& lines) {
  if (!rows || db_row_count(rows) == 0) return NumberHolder::None;
  using Line = std::array<std::string, 4>;
  std::multiset<Line> sent;
  rows->seek(0);
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    std::string of_this_sending;
    db_read_field(rows, 0, of_this_sending);
    if (of_this_sending != "1") continue;
    Line row;
    for (int c = 0; c < 4; ++c) db_read_field(rows, c + 1, row[static_cast<std::size_t>(c)]);
    sent.insert(std::move(row));
  }
  std::multiset<Line> sale;
  for (const CartLine& line : lines)
    sale.insert({line.barcode, line.quantity.text(), line.price.text(), line.subtotal.text()});
  return !sent.empty() && sent == sale ? NumberHolder::ThisSending : NumberHolder::AnotherSale;
}

// Whether this sending of the sale is stored, read on `db`; none when it
// cannot be read.
std::optional<bool> sale_stored(const DbHandle& db, const SaleHeader& sale,
                                const std::vector<CartLine>& lines) {
  DbRows rows = db_query(db, stored_lines_statement(sale));
  if (!rows) return std::nullopt;
  return number_holder(rows, lines) == NumberHolder::ThisSending;
}

// The rows this very sending of the sale stored: its order number, sale
// time and cashier together name them.
std::string sent_sale_rows(const SaleHeader& sale) {
  return of_number(sale) + " and xssj7=" + sql_text(sale.sold_at);
}

// What the sale wrote into the member's row, as stored now.
void read_member_after(const DbHandle& db, const SaleHeader& sale, SaleOutcome& o) {
  if (!sql_id(sale.member_id)) return;
  const MemberLookup member = find_member_by_id(db, sale.member_id);
  if (member.found == Found::Yes) {
    o.balance_after = member.member.balance;
    o.points_after = member.member.points;
  }
}

// The member's change of a sale: the points earned and the card charge.
std::optional<AccountChange> account_change_of(const SaleHeader& sale, const CardCharge* charge) {
  if (sale.member_id.empty() || (!sale.add_points && !charge)) return std::nullopt;
  AccountChange change;
  change.member_id = sale.member_id;
  if (charge) {
    change.balance_change = -text_to_number(charge->amount);
    change.keep_balance_above_zero = true;
  }
  if (sale.add_points) change.points_change = text_to_number(sale.points_earned);
  // The till's sale writes no account log row: the log lists recharges and
  // points adjustments.
  return change;
}

// What decides a sale, read under lock in the trip that begins its
// transaction: the goods rows (with the count of this sale's rows stored
// already: a second send of the sale waits for the first's locks, then sees
// its rows) and the member's row.
struct SaleReads {
  std::vector<std::string> statements;
  int stock = -1;    // index of the goods rows' lock, -1 for none
  int account = -1;  // index of the member's lock, -1 for none
  int stored = -1;   // index of the lines stored under the number
};

// What could not be stored when the write of this text failed.
constexpr const char* kStockNotStored = "商品库存无法保存";
constexpr const char* kAccountNotStored = "会员积分或余额无法保存";

SaleReads sale_reads(const SaleHeader& sale, const std::vector<StockChange>& stock,
                     const std::optional<AccountChange>& account) {
  SaleReads reads;
  std::string lock = goods_stock_lock_statement(stock, stored_sale_count(sale));
  if (!lock.empty()) {
    reads.stock = static_cast<int>(reads.statements.size());
    reads.statements.push_back(std::move(lock));
  }
  if (account) {
    reads.account = static_cast<int>(reads.statements.size());
    reads.statements.push_back(member_account_lock_statement(*account));
  }
  // Read once the locks are held: a sale sent again waits for its first
  // send's locks, then sees its rows.
  reads.stored = static_cast<int>(reads.statements.size());
  reads.statements.push_back(stored_lines_statement(sale));
  return reads;
}

// From the rows read under lock, the sale's writes: the new stock (one
// statement), the member's points and balance (one), the sales rows (one)
// and the reminder rows (one), whatever the number of lines. False when it
// cannot be stored, with the reason in `outcome.error`.
bool decide_sale(std::vector<DbBatchResult>& got, const SaleReads& reads, const SaleHeader& sale,
                 const std::vector<CartLine>& lines, const std::vector<StockChange>& stock,
                 const std::optional<AccountChange>& account, const CardCharge* charge,
                 SaleOutcome& outcome, bool& number_taken, std::vector<std::string>& writes,
                 std::vector<const char*>& what) {
  // Stock: the stock stored now minus this sale's quantities, so two lines
  // of one goods both count and a sale made elsewhere meanwhile stays.
  const DbRows none;
  const StockChangeResult changed = goods_stock_after_lock(
      reads.stock < 0 ? none : got[static_cast<std::size_t>(reads.stock)].rows, stock, true);
  using Status = StockChangeResult::Status;
  if (changed.status == Status::AlreadyStored) {
    // Stored already when the rows are this sending's; another sale's rows
    // under the number leave it to be stored under a number of its own.
    if (number_holder(got[static_cast<std::size_t>(reads.stored)].rows, lines) ==
        NumberHolder::ThisSending)
      outcome.already_stored = true;
    else
      number_taken = true;
    return false;
  }
  if (changed.status == Status::Missing || changed.status == Status::Inexact) {
    const long long id =
        changed.status == Status::Missing ? changed.missing_id : changed.inexact_id;
    for (std::size_t i = 0; i < lines.size() && outcome.error.empty(); ++i)
      if (stock[i].id == id)
        outcome.error = "商品“" + lines[i].name +
                        (changed.status == Status::Missing
                             ? "”已不存在"
                             : "”的库存超出可准确保存的位数（最多13位有效数字）");
    return false;
  }
  if (changed.status != Status::Changed) {
    outcome.error = kStockNotStored;
    return false;
  }
  if (!changed.write_statement.empty()) {
    writes.push_back(changed.write_statement);
    what.push_back(kStockNotStored);
  }

  if (account) {
    const AccountOutcome result = member_account_after_lock(
        got[static_cast<std::size_t>(reads.account)].rows, *account, writes);
    what.resize(writes.size(), kAccountNotStored);
    switch (result.result) {
      case AccountResult::Done:
        break;
      case AccountResult::Failed:
      case AccountResult::Unknown:
        outcome.error = kAccountNotStored;
        return false;
      default:
        outcome.error = account_result_text(result.result);
        return false;
    }
    outcome.points_after = result.points_after;
    if (charge) outcome.balance_after = result.balance_after;
  }

  writes.push_back(sales_rows_statement(sale, lines));
  what.push_back("销售记录无法保存");
  if (wants_reminders(sale)) {
    writes.push_back(reminder_rows_statement(sale, lines.size()));
    what.push_back("提醒记录无法保存");
  }
  return true;
}

// ----- the sale in one trip -----
//
// Over a network every trip costs its time twice, so a sale is first sent
// as one trip: the locks, a flag computed on the server from what they
// hold, and the writes, each applying only while the flag holds, then
// COMMIT. The server computes the new stock, points and balance itself, in
// exact decimals, written back as the program writes numbers (no trailing
// zeros). It does so only for what it adds exactly as the program does:
// stored values and changes that are plain decimals of at most 12
// fractional digits, and each goods once. The flag is false for anything
// the sale's rules refuse or that the server cannot do the program's way
// (a sale stored already, goods gone, a result of more than 13 significant
// digits, a balance that would go below zero, a stored value that is no
// plain decimal): then nothing was written, and the sale runs again in two
// trips, which decides it and says why.

constexpr const char* kSaleFlag = "kasvel_sale_ok";
// What every write of the trip is conditioned on: the flag, and being inside
// the sale's transaction. A trip that goes on after its transaction was
// rolled back (as a cluster node has been seen to) writes nothing more.
constexpr const char* kSaleHolds = "@kasvel_sale_ok and @@in_transaction";
constexpr const char* kPlainDecimal = "'^-?[0-9]{1,26}([.][0-9]{1,12})?$'";

// The change as the decimal text the program adds, when it is one the
// server can take exactly.
std::optional<std::string> server_change(double change) {
  if (!std::isfinite(change)) return std::nullopt;
  const std::string text = number_text(change);
  if (std::fabs(text_to_number(text) - change) > std::fabs(change) * 1e-15) return std::nullopt;
  const auto point = text.find('.');
  if (point != std::string::npos && text.size() - point - 1 > 12) return std::nullopt;
  return text;
}

// `column` plus `change`, exactly, as the program's number text.
std::string server_sum(const std::string& column, const std::string& change) {
  return "trim(trailing '.' from trim(trailing '0' from cast(cast(" + column +
         " as decimal(40,12))+(" + change + ") as char)))";
}

// The significant digits of a number text made by server_sum.
std::string server_digits(const std::string& text) {
  return "length(trim(both '0' from replace(replace(" + text + ",'-',''),'.','')))";
}

struct OneTripSale {
  std::vector<std::string> statements;
  std::vector<const char*> what;  // per statement: what it would have stored
  std::size_t account_read = 0;  // index of the member's row, when locked
  std::size_t flag = 0;          // index of the flag's row
  // What a trip that stored the sale answers, statement by statement: the
  // rows each write matched or added (none for a read).
  std::vector<std::optional<std::uint64_t>> written;
  std::size_t proof = 0;  // index of the proof's row: rows of this sending, in the transaction
};

std::optional<OneTripSale> one_trip_sale(const SaleHeader& sale, const std::vector<CartLine>& lines,
                                         const std::vector<StockChange>& stock,
                                         const std::optional<AccountChange>& account) {
  if (lines.empty()) return std::nullopt;
  std::map<long long, std::string> changes;  // ascending ids: the order of the locks
  for (const StockChange& c : stock) {
    const auto text = server_change(c.change);
    if (!text || !changes.emplace(c.id, *text).second) return std::nullopt;
  }
  std::string ids, cases;
  for (const auto& [id, change] : changes) {
    ids += (ids.empty() ? "" : ",") + std::to_string(id);
    cases += " when " + std::to_string(id) + " then " + change;
  }
  const std::string stock_after = server_sum("jhl2", "case spzjid2" + cases + " end");
  OneTripSale trip;
  trip.statements.push_back(goods_stock_lock_statement(stock));
  // The goods rows are taken by their ids (the limit leads the server
  // there, as in the update), not by a pass over the whole goods table.
  std::string flag = "select @" + std::string(kSaleFlag) + " := ((" + stored_sale_count(sale) +
                     ")=0 and (select count(*) from (select spzjid2,jhl2 from spzj where spzjid2 in (" +
                     ids + ") " + goods_rows_limit(changes.size()) + ") as sold where jhl2 regexp " +
                     kPlainDecimal + " and " + server_digits(stock_after) + "<=13)=" +
                     std::to_string(changes.size());
  std::string account_write;
  if (account) {
    const auto id = sql_id(account->member_id);
    if (!id) return std::nullopt;
    const std::string member = "xzhyid6=" + std::to_string(*id);
    trip.account_read = trip.statements.size();
    trip.statements.push_back(member_account_lock_statement(*account));
    std::string checks, sets;
    if (account->balance_change) {
      const auto change = server_change(*account->balance_change);
      if (!change) return std::nullopt;
      const std::string after = server_sum("ye6", *change);
      checks += " and ye6 regexp " + std::string(kPlainDecimal) + " and " + server_digits(after) + "<=13";
      if (account->keep_balance_above_zero)
        checks += " and cast(ye6 as decimal(40,12))+(" + *change + ")>=0";
      sets += "ye6=" + after;
    }
    if (account->points_change) {
      const auto change = server_change(*account->points_change);
      if (!change) return std::nullopt;
      const std::string after = server_sum("jf6", *change);
      checks += " and jf6 regexp " + std::string(kPlainDecimal) + " and " + server_digits(after) + "<=13";
      sets += (sets.empty() ? "" : ",") + std::string("jf6=") + after;
    }
    flag += " and (select count(*) from xzhy where " + member + checks + ")=1";
    if (!sets.empty())
      account_write = "update xzhy set " + sets + " where " + member + " and " + kSaleHolds;
  }
  trip.written.resize(trip.statements.size());
  trip.flag = trip.statements.size();
  trip.statements.push_back(flag + " and @@in_transaction) as ok");
  trip.written.emplace_back();
  trip.what = {kStockNotStored};
  if (account) trip.what.push_back(kAccountNotStored);
  trip.what.push_back("数据库无法保存本次销售");
  trip.statements.push_back("update spzj set jhl2=" + stock_after + " where spzjid2 in (" + ids +
                            ") and " + kSaleHolds + " " + goods_rows_limit(changes.size()));
  trip.written.emplace_back(changes.size());
  trip.what.push_back(kStockNotStored);
  if (!account_write.empty()) {
    trip.statements.push_back(account_write);
    trip.written.emplace_back(1);
    trip.what.push_back(kAccountNotStored);
  }
  trip.statements.push_back(flagged_insert("xsdh", sales_rows(sale, lines), kSaleHolds));
  trip.written.emplace_back(lines.size());
  trip.what.push_back("销售记录无法保存");
  if (wants_reminders(sale)) {
    trip.statements.push_back(
        flagged_insert("tixo", reminder_rows(sale, lines.size()), kSaleHolds));
    trip.written.emplace_back(lines.size());
    trip.what.push_back("提醒记录无法保存");
  }
  // The proof, read inside the transaction just before COMMIT: the rows of
  // this sending are there, in the transaction that COMMIT then ends. The
  // flag held only while the number had no rows of the cashier's, so those
  // the transaction sees under it now are this sending's. Asked by the
  // number and cashier alone, the server goes through the number's index
  // by itself: the sale time's would hold the rows of every till at that
  // second (no index is named: a shop's older table may lack it).
  trip.proof = trip.statements.size();
  trip.statements.push_back("select count(*), @@in_transaction " + of_number(sale));
  trip.written.emplace_back();
  trip.what.push_back("数据库无法保存本次销售");
  return trip;
}

// Whether a trip that committed stored the sale whole: the flag held, every
// write matched or added the rows it should, and the proof found this
// sending's rows inside the transaction.
bool trip_stored_sale(const OneTripSale& trip, const std::vector<DbBatchResult>& got,
                      std::size_t lines) {
  if (got.size() != trip.statements.size()) return false;
  for (std::size_t i = 0; i < got.size(); ++i)
    if (!got[i].outcome.ok || (trip.written[i] && got[i].outcome.affected != *trip.written[i]))
      return false;
  std::string flag, count, in_transaction;
  return db_read_field(got[trip.flag].rows, 0, flag) && flag == "1" &&
         db_read_field(got[trip.proof].rows, 0, count) && count == std::to_string(lines) &&
         db_read_field(got[trip.proof].rows, 1, in_transaction) && in_transaction == "1";
}

// Whether a trip that committed was refused by its flag, as a whole: the
// flag false, and no write matched or added anything. (Its proof may count
// rows: those of another sale under the number, sent in the same second.)
bool trip_refused_sale(const OneTripSale& trip, const std::vector<DbBatchResult>& got) {
  if (got.size() != trip.statements.size()) return false;
  for (std::size_t i = 0; i < got.size(); ++i)
    if (!got[i].outcome.ok || (trip.written[i] && got[i].outcome.affected != 0)) return false;
  std::string flag;
  return db_read_field(got[trip.flag].rows, 0, flag) && flag == "0";
}

// How many rows of this sending of the sale are stored, read on `db`;
// none when it cannot be read.
std::optional<std::string> sent_rows_stored(const DbHandle& db, const SaleHeader& sale) {
  std::string count;
  if (!db_read_field(db_query(db, "select count(*) " + sent_sale_rows(sale)), 0, count))
    return std::nullopt;
  return count;
}

// The sale was found stored by this sending.
SaleOutcome found_stored(const DbHandle& db, const SaleHeader& sale) {
  SaleOutcome o;
  o.ok = true;
  read_member_after(db, sale, o);
  return o;
}

// How often a sale whose number another sale holds draws a new one before
// it gives up: two draws meeting stored numbers are already rarer than a
// number a second for a year.
constexpr int kNumberDraws = 5;

SaleOutcome number_taken(const SaleHeader& sale) {
  return failed("单据号" + sale.order_number + "已被另一笔销售使用");
}

// What the cashier is to do after a sale that may be stored: the till's
// sale is kept, and paid again once the link is back it is looked for
// first, so it is never stored twice; a no-code sale is not kept (the till
// goes on with a new sale), so it is looked up before anything is redone.
constexpr const char* kPayAgainOnceBack =
    "请不要重新收款：连接恢复后再按一次收款，程序会先查明这笔销售是否已经保存，同一笔销售不会重复保存。";
constexpr const char* kLookUpOnceBack = "请不要重新收款：连接恢复后先查询这张单据。";

SaleOutcome unknown_outcome(const SaleHeader& sale, DbLink sent_on, const char* next_step) {
  SaleOutcome o;
  o.unknown = true;
  o.sent_on = std::move(sent_on);
  o.error = "保存时与数据库的连接中断，无法确认单据号" + sale.order_number + "的销售是否已经保存。" +
            next_step;
  return o;
}

// After a commit whose answer was lost, or a trip that ended oddly, the
// sale is looked for before anything is said, once the server has ended the
// link it went on: its order number, sale time and cashier together name
// its rows. Found means stored, as after a commit the server confirmed;
// absent means nothing of it was stored, and the cashier may send it again.
SaleOutcome settle_unknown_sale(const DbHandle& db, const SaleHeader& sale,
                                const std::vector<CartLine>& lines, const char* next_step) {
  const DbLink sent_on = db_lost_link(db);
  if (!db_wait_until_gone(db, sent_on)) return unknown_outcome(sale, sent_on, next_step);
  const std::optional<bool> stored = sale_stored(db, sale, lines);
  if (!stored) return unknown_outcome(sale, sent_on, next_step);
  if (*stored) return found_stored(db, sale);
  return failed("与数据库的连接中断");
}

// One sending of the sale: first in one trip, and in two where the one trip
// cannot decide it. Its outcome, or why it is not known yet.
struct Sending {
  SaleOutcome outcome;
  bool unknown = false;  // COMMIT's answer was lost, or the trip ended oddly
  bool committed_oddly = false;  // committed, but not as a trip that stores the sale
  bool number_taken = false;     // another sale is stored under the number: nothing written
};

// Sends the sale by `send` under its number, and again under the number
// with its random digits drawn again for as long as another sale holds the
// one sent (up to kNumberDraws times). The outcome names the number the sale
// was last sent under, which a till that prints it must know.
template <typename Send>
SaleOutcome under_a_number_of_its_own(const SaleHeader& sale, const Send& send) {
  SaleHeader sent = sale;
  for (int draw = 0;; ++draw) {
    Sending sending = send(static_cast<const SaleHeader&>(sent));
    if (sending.number_taken && draw < kNumberDraws) {
      sent.order_number = document_number_drawn_again(sent.order_number);
      continue;
    }
    SaleOutcome outcome = sending.number_taken ? number_taken(sent) : std::move(sending.outcome);
    outcome.order_number = sent.order_number;
    return outcome;
  }
}

Sending send_sale(const DbHandle& db, const SaleHeader& sale, const std::vector<CartLine>& lines,
                  const CardCharge* charge, const std::vector<StockChange>& stock,
                  const std::optional<AccountChange>& account) {
  Sending sending;
  if (const std::optional<OneTripSale> trip = one_trip_sale(sale, lines, stock, account)) {
    std::vector<DbBatchResult> got;
    int failed_statement = -1;
    const DbCommit result =
        db_run_one_trip_transaction(db, trip->statements, got, &failed_statement);
    if (result == DbCommit::Unknown) {
      sending.unknown = true;
      return sending;
    }
    // Stored only on COMMIT's own answer at the end of a trip that answered
    // every statement as a trip that stored the sale does.
    if (result == DbCommit::Committed && trip_stored_sale(*trip, got, lines.size())) {
      SaleOutcome& stored = sending.outcome;
      stored.ok = true;
      if (account) {
        // What the server wrote: the stored values plus the change, added
        // as the program adds.
        std::vector<std::string> unused;
        const AccountOutcome a =
            member_account_after_lock(got[trip->account_read].rows, *account, unused);
        stored.points_after = a.points_after;
        if (charge) stored.balance_after = a.balance_after;
      }
      return sending;
    }
    if (result == DbCommit::Committed && !trip_refused_sale(*trip, got)) {
      sending.committed_oddly = true;
      return sending;
    }
    // A statement the server refused is not sent again the other way, nor
    // a trip that could not be sent (the server cannot be reached): the two
    // trips would only wait for it once more.
    if (result == DbCommit::Failed && db_last_error(db) != 0) {
      sending.outcome = failed(statement_failed(
          db, failed_statement >= 0 ? trip->what[static_cast<std::size_t>(failed_statement)]
                                    : "数据库无法保存本次销售"));
      return sending;
    }
    // Refused by the flag (nothing was written): the two trips below decide
    // the sale and say why.
  }

  // Two round trips whatever the number of lines: the locks and reads, then
  // the writes with the commit. The goods rows are locked before the
  // member's row at every till, in ascending id order.
  const SaleReads reads = sale_reads(sale, stock, account);
  SaleOutcome& outcome = sending.outcome;
  std::vector<const char*> what;  // per write: what it would have stored
  DbFailedStatement failed_at;
  const DbCommit result = db_run_two_trip_transaction(
      db, reads.statements,
      [&](std::vector<DbBatchResult>& got) -> std::optional<std::vector<std::string>> {
        outcome = SaleOutcome{};
        sending.number_taken = false;
        std::vector<std::string> writes;
        what.clear();
        if (!decide_sale(got, reads, sale, lines, stock, account, charge, outcome,
                         sending.number_taken, writes, what))
          return std::nullopt;
        return writes;
      },
      &failed_at);
  if (result == DbCommit::Failed && outcome.already_stored) {
    // Sent before and stored then: stored once, as it should be.
    SaleOutcome stored;
    stored.ok = true;
    stored.already_stored = true;
    read_member_after(db, sale, stored);
    outcome = stored;
    return sending;
  }
  switch (result) {
    case DbCommit::Committed:
      outcome.ok = true;
      return sending;
    case DbCommit::Unknown:
      sending.unknown = true;
      return sending;
    case DbCommit::Failed:
      break;
  }
  if (sending.number_taken) return sending;
  if (outcome.error.empty()) {
    const char* not_stored = "数据库无法保存本次销售";
    if (failed_at.write >= 0 && static_cast<std::size_t>(failed_at.write) < what.size())
      not_stored = what[static_cast<std::size_t>(failed_at.write)];
    else if (failed_at.read >= 0 && failed_at.read == reads.stock)
      not_stored = kStockNotStored;
    else if (failed_at.read >= 0 && failed_at.read == reads.account)
      not_stored = kAccountNotStored;
    outcome.error = statement_failed(db, not_stored);
  }
  return sending;
}

}  // namespace

SaleOutcome record_sale(const DbHandle& db, const SaleHeader& sale,
                        const std::vector<CartLine>& lines, const CardCharge* charge) {
  if (!db) return failed("数据库未连接");
  const DbTimeLimit limit(kDbSaleLimits);
  // A sale of nothing would be told stored with no row to show for it.
  if (lines.empty()) return failed("本次销售没有商品");
  // One stock change per line, in cart order; the stock routine takes the
  // locks in ascending id order.
  std::vector<StockChange> stock;
  stock.reserve(lines.size());
  for (const CartLine& line : lines) {
    auto id = sql_id(line.goods_id);
    if (!id) return failed("商品“" + line.name + "”没有商品编号");
    stock.push_back({*id, -line.quantity.value()});
  }
  for (const CartLine& line : lines)
    if (!number_fits_stored_text(line.quantity.text()))
      return failed("商品“" + line.name + "”的数量超出可准确保存的位数（最多13位有效数字）");
  if (charge) {
    if (!text_has_number(charge->amount) || !above_zero(text_to_number(charge->amount)))
      return failed("扣款金额必须大于0");
    if (!number_fits_stored_text(charge->amount))
      return failed("扣款金额超出可准确保存的位数（最多13位有效数字）");
    if (sale.member_id.empty()) return failed("没有读取到会员卡信息");
  }
  if (!sale.member_id.empty() && (sale.add_points || charge) && !sql_id(sale.member_id))
    return failed("会员编号无效");

  const std::optional<AccountChange> account = account_change_of(sale, charge);
  const bool customs = carries_customs(sale, lines);
  SaleOutcome outcome = under_a_number_of_its_own(sale, [&](const SaleHeader& sent) {
    Sending sending = send_sale(db, sent, lines, charge, stock, account);
    if (sending.committed_oddly) {
      // Committed, but not as the trip should have: what it stored is read
      // back on the same connection.
      const std::optional<bool> stored = sale_stored(db, sent, lines);
      if (stored && *stored) sending.outcome = found_stored(db, sent);
      else if (stored && sent_rows_stored(db, sent) == "0")
        sending.outcome = failed("数据库没有保存本次销售");
      else sending.outcome = unknown_outcome(sent, db_lost_link(db), kPayAgainOnceBack);
    } else if (sending.unknown) {
      sending.outcome = settle_unknown_sale(db, sent, lines, kPayAgainOnceBack);
    }
    return sending;
  });
  outcome.customs_stored = outcome.ok && customs;
  return outcome;
}

SaleOutcome record_no_code_sale(const DbHandle& db, const SaleHeader& sale,
                                const std::string& remark) {
  if (!db) return failed("数据库未连接");
  const DbTimeLimit limit(kDbSaleLimits);
  CartLine line{};
  line.barcode = "未获取条码";
  line.name = remark;
  line.base_price = line.price = line.subtotal = sale.amount;
  line.factor = "1";
  line.quantity = "1";
  const std::vector<CartLine> lines{line};
  return under_a_number_of_its_own(sale, [&](const SaleHeader& sent) {
    const std::string insert = "insert into xsdh set " + sql_assignments(sales_row(sent, line));
    // A transaction of its own, so that a connection lost at its end is told
    // apart from a refused row. A sale sent before and stored then is not
    // stored again; another sale's rows under the number leave it to a
    // number of its own.
    Sending sending;
    const DbCommit result = db_run_transaction(db, [&](const DbHandle& tx) {
      sending.outcome.already_stored = sending.number_taken = false;
      DbRows stored = db_query(tx, stored_lines_statement(sent));
      if (!stored) return false;
      switch (number_holder(stored, lines)) {
        case NumberHolder::ThisSending:
          sending.outcome.already_stored = true;
          return false;
        case NumberHolder::AnotherSale:
          sending.number_taken = true;
          return false;
        case NumberHolder::None:
          return db_write(tx, insert).ok;
      }
      return false;
    });
    if (sending.outcome.already_stored) sending.outcome.ok = true;
    else if (sending.number_taken) return sending;
    else if (result == DbCommit::Unknown)
      sending.outcome = settle_unknown_sale(db, sent, lines, kLookUpOnceBack);
    else if (result == DbCommit::Failed)
      sending.outcome = failed(statement_failed(db, "销售记录无法保存"));
    else sending.outcome.ok = true;
    return sending;
  });
}

std::optional<bool> sending_stored(const DbHandle& db, const SaleSending& sending) {
  if (!db) return std::nullopt;
  const DbTimeLimit limit(kDbSaleLimits);
  if (!db_wait_until_gone(db, sending.sent_on)) return std::nullopt;
  return sale_stored(db, sending.header, sending.lines);
}

}  // namespace kasvel
