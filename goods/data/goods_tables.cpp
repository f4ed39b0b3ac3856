/*
 * Reads and writes the goods, category and supplier tables by building SQL text and passing it to
 * the db_ helpers. kGoodsColumns ties each stored column to a GoodsRow member, and row reading,
 * the set and values lists and the insert column list all walk it in the same order. Lookups
 * return nullopt when the query fails and a list, possibly empty, otherwise. Ids pass through
 * sql_id before any statement uses them. Stock changes take three steps: a select for update that
 * locks the goods rows in ascending id order, a pass that adds each change to the locked stock,
 * and one update writing every new value.
 */
#include "goods_tables.h"

#include "numbers.h"
#include "sql_quote.h"
#include "texts.h"

namespace kasvel {
namespace {

// Every goods query is built from this head, an optional condition and kGoodsOrder, so goods lists
// come out in ascending spzjid2 order.
constexpr const char* kSelectGoods = "select * from spzj";
constexpr const char* kGoodsOrder = " order by spzjid2";
constexpr const char* kSelectCategories = "select * from spflxz order by spflxzid3";
constexpr const char* kSelectSuppliers = "select * from spghs order by ghsid4";

// Generated codes are drawn again while taken; a thousand draws in a
// million codes all being taken means the table is full of them.
constexpr int kMaxCodeDraws = 1000;

// A failed query gives nullopt. A row whose id or any of the 17 fields cannot be read is left out
// without failing the list. When made is given, it is set to the number of rows looked at so far,
// skipped ones included, so a progress display can compare it with the row count.
GoodsRows goods_where(const DbHandle& db, const std::string& condition,
                      std::atomic<std::size_t>* made = nullptr) {
  std::string sql = kSelectGoods;
  if (!condition.empty()) sql += " where " + condition;
  sql += kGoodsOrder;
  DbRows rows = db_query(db, sql);
  if (!rows) return std::nullopt;
  std::vector<GoodsRow> out;
  out.reserve(db_row_count(rows));
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    GoodsRow row;
    if (read_goods_row(rows, row)) out.push_back(std::move(row));
    if (made) *made = i + 1;
  }
  return out;
}

// Works like goods_where for two-column lists: a row lacking either field is dropped, and nullopt
// means only that the query failed.
NamedRows named_rows(const DbHandle& db, const char* sql, const char* id_column,
                     const char* name_column) {
  DbRows rows = db_query(db, sql);
  if (!rows) return std::nullopt;
  std::vector<NamedRow> out;
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    NamedRow row;
    if (db_read_field(rows, id_column, row.id) &&
        db_read_field(rows, name_column, row.name))
      out.push_back(std::move(row));
  }
  return out;
}

}  // namespace

// Order matters: goods_values and the column list of insert_goods_values both walk this table, so
// each value lands under its column only while both use the same table.
const GoodsColumn kGoodsColumns[17] = {
    {"tm2", &GoodsRow::barcode},        {"jhj2", &GoodsRow::purchase_price},
    {"pm2", &GoodsRow::name},           {"xsj2", &GoodsRow::sale_price},
    {"fl2", &GoodsRow::category},       {"jhl2", &GoodsRow::stock},
    {"pym2", &GoodsRow::pinyin},        {"kcsx2", &GoodsRow::stock_upper},
    {"ghs2", &GoodsRow::supplier},      {"kcxx2", &GoodsRow::stock_lower},
    {"scq2", &GoodsRow::production_date}, {"bzq2", &GoodsRow::shelf_life},
    {"spzt2", &GoodsRow::status},       {"hyj2", &GoodsRow::member_price},
    {"bz2", &GoodsRow::remark},         {"jsjf2", &GoodsRow::earns_points},
    {"yxdz2", &GoodsRow::discount},
};

// The first two test the same field from opposite ends: a status that is neither kFlagOn nor
// kFlagOff is offered in the barcode choice but not sold by direct entry. discount_allowed works
// like the second, and earns_points like the first.
bool sold_by_direct_entry(const GoodsRow& row) { return row.status == kFlagOn; }
bool offered_in_barcode_choice(const GoodsRow& row) { return row.status != kFlagOff; }
bool earns_points(const GoodsRow& row) { return row.earns_points == kFlagOn; }
bool discount_allowed(const GoodsRow& row) { return row.discount != kFlagOff; }

// Any stored text other than kFlagOn, an empty one included, reads as kFlagOff.
std::string editor_flag(std::string_view stored) {
  return stored == kFlagOn ? kFlagOn : kFlagOff;
}

namespace {

// Unless stock is StockColumn::Write, jhl2 is left out of the set list, so the statement keeps the
// stored stock as it is.
std::string assignments(const GoodsRow& row, StockColumn stock) {
  SqlColumns values;
  for (const GoodsColumn& c : kGoodsColumns)
    if (stock == StockColumn::Write || c.member != &GoodsRow::stock)
      values.push_back({c.column, row.*c.member});
  return sql_assignments(values);
}

}  // namespace

std::string goods_assignments(const GoodsRow& row) {
  return assignments(row, StockColumn::Write);
}

// Stops at the first field it cannot read, leaving the row partly filled, so callers drop a row on
// false.
bool read_goods_row(const DbRows& rows, GoodsRow& row) {
  if (!db_read_field(rows, "spzjid2", row.id)) return false;
  for (const GoodsColumn& c : kGoodsColumns)
    if (!db_read_field(rows, c.column, row.*c.member)) return false;
  return true;
}

DbOutcome insert_goods(const DbHandle& db, const GoodsRow& row) {
  return db_run(db, "insert into spzj set " + goods_assignments(row));
}

std::string goods_values(const GoodsRow& row) {
  SqlColumns values;
  for (const GoodsColumn& c : kGoodsColumns) values.push_back({c.column, row.*c.member});
  return sql_values(values);
}

// The column list is built once, on the first call. values_list is appended as given, so its rows
// must follow kGoodsColumns order, as goods_values does.
DbOutcome insert_goods_values(const DbHandle& db, std::string_view values_list) {
  static const std::string head = [] {
    SqlColumns columns;
    for (const GoodsColumn& c : kGoodsColumns) columns.push_back({c.column, {}});
    return "insert into spzj " + sql_column_list(columns) + " values ";
  }();
  return db_run(db, head + std::string(values_list));
}

// Returns the codes of barcodes that are stored in spzj, each once. An empty input gives an empty
// list without a query. Matching here uses in, not like as in barcode_in_use.
std::optional<std::vector<std::string>> stored_barcodes(const DbHandle& db,
                                                        const std::vector<std::string>& barcodes) {
  std::vector<std::string> out;
  if (barcodes.empty()) return out;
  std::string list;
  for (const std::string& code : barcodes) list += (list.empty() ? "" : ",") + sql_text(code);
  DbRows rows = db_query(db, "select distinct tm2 from spzj where tm2 in (" + list + ")");
  if (!rows) return std::nullopt;
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    std::string code;
    if (db_read_field(rows, 0, code)) out.push_back(std::move(code));
  }
  return out;
}

// An id that sql_id refuses sends nothing and gives a default DbOutcome.
DbOutcome update_goods(const DbHandle& db, const GoodsRow& row, StockColumn stock) {
  auto id = sql_id(row.id);
  if (!id) return {};
  return db_write(db, "update spzj set " + assignments(row, stock) +
                         " where spzjid2=" + std::to_string(*id));
}

// Only columns whose text differs between loaded and edited are written. Stored values the user
// did not change therefore stay as they are in the table, even if they changed since loading.
DbOutcome update_changed_goods(const DbHandle& db, const GoodsRow& loaded,
                               const GoodsRow& edited) {
  auto id = sql_id(edited.id);
  if (!id) return {};
  SqlColumns values;
  for (const GoodsColumn& c : kGoodsColumns)
    if (edited.*c.member != loaded.*c.member) values.push_back({c.column, edited.*c.member});
  // Nothing changed: the statement still tells whether the row is there
  // (rows matched, not rows changed, are counted).
  const std::string changes = values.empty() ? "spzjid2=spzjid2" : sql_assignments(values);
  return db_write(db, "update spzj set " + changes + " where spzjid2=" + std::to_string(*id));
}

DbOutcome update_goods_stock(const DbHandle& db, std::string_view id,
                             std::string_view stock) {
  auto row_id = sql_id(id);
  if (!row_id) return {};
  return db_write(db, "update spzj set jhl2=" + sql_text(stock) +
                         " where spzjid2=" + std::to_string(*row_id));
}

// An id that sql_id refuses gives false without sending a statement.
bool delete_goods(const DbHandle& db, std::string_view id) {
  auto row_id = sql_id(id);
  if (!row_id) return false;
  return db_write(db, "delete from spzj where spzjid2=" + std::to_string(*row_id)).ok;
}

namespace {

// The ids of the changes in ascending order (the order of the locks), each
// with its stock to be.
std::map<long long, std::string> stock_by_id(const std::vector<StockChange>& changes) {
  // Duplicate ids collapse into one key, and each value starts empty. goods_stock_after_lock fills
  // it from the locked rows before adding the changes.
  std::map<long long, std::string> stock;
  for (const StockChange& c : changes) stock[c.id];
  return stock;
}

// Ascending because the map is ordered: ids 7 and 3 give "3,7".
std::string id_list(const std::map<long long, std::string>& stock) {
  std::string ids;
  for (const auto& entry : stock) {
    if (!ids.empty()) ids += ",";
    ids += std::to_string(entry.first);
  }
  return ids;
}

}  // namespace

// For 2 ids this gives "limit 2", capping the stock update at the rows it names.
std::string goods_rows_limit(std::size_t ids) { return "limit " + std::to_string(ids); }

// Empty when there are no changes, and then nothing is locked. Changes to ids 7, 3 and 7 without
// stored_count give: select spzjid2,jhl2 from spzj where spzjid2 in (3,7) order by spzjid2 for
// update. A non-empty stored_count is an SQL expression selected as the column stored.
std::string goods_stock_lock_statement(const std::vector<StockChange>& changes,
                                       std::string_view stored_count) {
  const auto stock = stock_by_id(changes);
  if (stock.empty()) return {};
  std::string select = "select spzjid2,jhl2";
  if (!stored_count.empty()) select.append(",(").append(stored_count).append(") as stored");
  return select + " from spzj where spzjid2 in (" + id_list(stock) +
         ") order by spzjid2 for update";
}

// No changes give Changed with no write statement. Otherwise the result keeps its default status
// on a null row set, a field that cannot be read, or an empty stored value. A stored value other
// than "0" gives AlreadyStored before any sum is made.
StockChangeResult goods_stock_after_lock(const DbRows& rows,
                                         const std::vector<StockChange>& changes,
                                         bool with_stored_count) {
  using Status = StockChangeResult::Status;
  StockChangeResult result;
  auto stock = stock_by_id(changes);
  if (stock.empty()) {
    result.status = Status::Changed;
    return result;
  }
  if (!rows) return result;
  std::map<long long, bool> found;
  // Starts from the first row, wherever the cursor was left.
  rows->seek(0);
  for (std::uint64_t i = 0; i < db_row_count(rows); ++i, db_next_row(rows)) {
    long long id = 0;
    std::string value;
    if (!db_read_field(rows, "spzjid2", id) || !db_read_field(rows, "jhl2", value)) return result;
    stock[id] = value;
    found[id] = true;
    std::string stored;
    if (with_stored_count && (!db_read_field(rows, "stored", stored) || stored != "0")) {
      if (!stored.empty()) result.status = Status::AlreadyStored;
      return result;
    }
  }
  // An id that was asked for but not returned under the lock, such as a deleted goods row, stops
  // the whole change with that id in missing_id.
  for (const auto& entry : stock) {
    if (!found.count(entry.first)) {
      result.status = Status::Missing;
      result.missing_id = entry.first;
      return result;
    }
  }
  // Changes are added in input order onto the running value, so duplicates accumulate: stock "10"
  // with changes of 2 and then -3 on the same id becomes "12", then "9". A sum that exact_sum_text
  // cannot give exactly stops everything with Inexact.
  for (const StockChange& c : changes) {
    const auto after = exact_sum_text(stock[c.id], c.change);
    if (!after) {
      result.status = Status::Inexact;
      result.inexact_id = c.id;
      return result;
    }
    stock[c.id] = *after;
  }
  // A single update writes every new stock through a case on spzjid2, with ids and limit taken
  // from the same map.
  std::string cases;
  for (const auto& [id, value] : stock)
    cases += " when " + std::to_string(id) + " then " + sql_text(value);
  result.write_statement = "update spzj set jhl2=case spzjid2" + cases +
                           " end where spzjid2 in (" + id_list(stock) + ") " +
                           goods_rows_limit(stock.size());
  result.status = Status::Changed;
  result.stock_after = std::move(stock);
  return result;
}

StockChangeResult change_goods_stock(const DbHandle& db, const std::vector<StockChange>& changes,
                                     std::string_view stored_count) {
  using Status = StockChangeResult::Status;
  // The steps run in order: lock, compute, write, so the write uses the stock read under the lock.
  // A failed query, or an affected count that differs from the number of distinct ids, gives a
  // default result instead of Changed.
  const std::string lock = goods_stock_lock_statement(changes, stored_count);
  if (lock.empty()) return goods_stock_after_lock(nullptr, changes, false);
  DbRows rows = db_query(db, lock);
  if (!rows) return {};
  StockChangeResult result = goods_stock_after_lock(rows, changes, !stored_count.empty());
  if (result.status != Status::Changed) return result;
  const DbOutcome written = db_run(db, result.write_statement);
  if (!written.ok || written.affected != result.stock_after.size()) return {};
  return result;
}

GoodsRows all_goods(const DbHandle& db, std::atomic<std::size_t>* made) {
  return goods_where(db, "", made);
}

GoodsRows goods_by_barcode(const DbHandle& db, std::string_view barcode) {
  return goods_where(db, "tm2 like " + sql_like_equal(barcode));
}

GoodsRows goods_by_pinyin(const DbHandle& db, std::string_view code) {
  return goods_where(db, "pym2 like " + sql_like_equal(code));
}

GoodsRows goods_by_name(const DbHandle& db, std::string_view name) {
  return goods_where(db, "pm2 like " + sql_like_equal(name));
}

GoodsRows goods_name_contains(const DbHandle& db, std::string_view word) {
  return goods_where(db, "pm2 like " + sql_like_contains(word));
}

GoodsRows goods_by_id(const DbHandle& db, std::string_view id) {
  // A text that is no id names no goods; it is not sent.
  auto row_id = sql_id(id);
  // An empty list, not nullopt, so callers see no goods rather than a failed look-up.
  if (!row_id) return std::vector<GoodsRow>();
  return goods_where(db, "spzjid2=" + std::to_string(*row_id));
}

// nullopt means the look-up failed, which callers must not read as a free code. limit 1 stops at
// the first match.
std::optional<bool> barcode_in_use(const DbHandle& db, std::string_view barcode) {
  DbRows rows = db_query(
      db, "select spzjid2 from spzj where tm2 like " + sql_like_equal(barcode) + " limit 1");
  if (!rows) return std::nullopt;
  return db_row_count(rows) > 0;
}

// Each code is kGoodsCodePrefix followed by the caller's digits, or by six random digits when none
// are given. A failed look-up gives nullopt, and the first code found free is returned. At most
// 999 look-ups are made.
std::optional<std::string> unused_goods_code(const DbHandle& db,
                                             const std::function<std::string()>& digits) {
  auto draw = [&] {
    return std::string(kGoodsCodePrefix) + (digits ? digits() : random_digits(6));
  };
  std::string code = draw();
  for (int i = 1; i < kMaxCodeDraws; ++i) {
    const std::optional<bool> taken = barcode_in_use(db, code);
    if (!taken) return std::nullopt;
    if (!*taken) break;
    code = draw();
  }
  return code;
}

// Categories come in ascending spflxzid3 order, and rows lacking the id or the name are dropped.
NamedRows all_categories(const DbHandle& db) {
  return named_rows(db, kSelectCategories, "spflxzid3", "spflmc3");
}

DbOutcome insert_category(const DbHandle& db, std::string_view name) {
  return db_run(db, "insert into spflxz set spflmc3=" + sql_text(name));
}

// An id that sql_id refuses gives false without sending a statement, as in delete_goods.
bool delete_category(const DbHandle& db, std::string_view id) {
  auto row_id = sql_id(id);
  if (!row_id) return false;
  return db_write(db, "delete from spflxz where spflxzid3=" + std::to_string(*row_id)).ok;
}

// Suppliers come in ascending ghsid4 order.
NamedRows all_suppliers(const DbHandle& db) {
  return named_rows(db, kSelectSuppliers, "ghsid4", "ghsmc4");
}

DbOutcome insert_supplier(const DbHandle& db, std::string_view name) {
  return db_run(db, "insert into spghs set ghsmc4=" + sql_text(name));
}

}  // namespace kasvel
