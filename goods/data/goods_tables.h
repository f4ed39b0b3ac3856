#pragma once
// The goods catalogue: goods (spzj), categories (spflxz) and suppliers
// (spghs). Every reader and writer of these tables goes through here, so the
// statements, the column order and the meaning of the goods flags are the
// same for the goods windows, the till and the imports.
//
// Values are texts exactly as the windows hold them (prices and quantities
// as typed); nothing here parses or reformats them. No Qt.

#include "database.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kasvel {

// The two texts the system writes into the goods flags.
inline constexpr const char* kFlagOn = "启用";
inline constexpr const char* kFlagOff = "禁用";

// One goods row. `id` is spzjid2, assigned by the database; the other
// members are the seventeen data columns.
struct GoodsRow {
  std::string id;               // spzjid2
  std::string barcode;          // tm2 (not unique)
  std::string purchase_price;   // jhj2
  std::string name;             // pm2
  std::string sale_price;       // xsj2
  std::string category;         // fl2: a category name, or any typed text
  std::string stock;            // jhl2
  std::string pinyin;           // pym2
  std::string stock_upper;      // kcsx2
  std::string supplier;         // ghs2: a supplier name, or any typed text
  std::string stock_lower;      // kcxx2
  std::string production_date;  // scq2
  std::string shelf_life;       // bzq2
  std::string status;           // spzt2 flag
  std::string member_price;     // hyj2
  std::string remark;           // bz2
  std::string earns_points;     // jsjf2 flag
  std::string discount;         // yxdz2 flag

  bool operator==(const GoodsRow&) const = default;
};

// The seventeen data columns in the order every full-row write uses.
struct GoodsColumn {
  const char* column;
  std::string GoodsRow::*member;
};
extern const GoodsColumn kGoodsColumns[17];

// --- the flag rules ------------------------------------------------------------
// Imports store whatever their cells hold, so a reader may meet texts other
// than the two the windows write, the empty text included. Each reader
// compares with one exact text; which one decides what a stray value means.

// Item entry by barcode or pinyin code sells only goods marked exactly "启用".
bool sold_by_direct_entry(const GoodsRow& row);
// The barcode choice list at the till hides only goods marked exactly "禁用".
bool offered_in_barcode_choice(const GoodsRow& row);
// A cart line earns points only when the flag is exactly "启用".
bool earns_points(const GoodsRow& row);
// Only the exact "禁用" stops the member discount for a line.
bool discount_allowed(const GoodsRow& row);
// The goods editors show "启用" for exactly "启用" and "禁用" for anything
// else, and store what they show.
std::string editor_flag(std::string_view stored);

// --- goods -----------------------------------------------------------------------

// "tm2='…',jhj2='…',…,yxdz2='…'": the seventeen columns, every value quoted.
std::string goods_assignments(const GoodsRow& row);

// Reads the goods row at the cursor. False (and `row` unspecified) unless all
// eighteen columns were read: a table missing a column yields no goods.
bool read_goods_row(const DbRows& rows, GoodsRow& row);

DbOutcome insert_goods(const DbHandle& db, const GoodsRow& row);

// Many goods rows in one statement: the values of each row as
// goods_values() writes them ("('6901','3.2',…)"), joined by commas.
std::string goods_values(const GoodsRow& row);
DbOutcome insert_goods_values(const DbHandle& db, std::string_view values_list);

// Which of `barcodes` some stored goods carry, as the database compares
// barcodes (letter case and trailing blanks aside): the stored barcodes
// that matched; nothing when the look-up failed.
std::optional<std::vector<std::string>> stored_barcodes(const DbHandle& db,
                                                        const std::vector<std::string>& barcodes);

// Whether a full-row update also writes the stock column. Saves that do not
// move stock keep the stored stock: a sale may have lowered it since the
// window read it.
enum class StockColumn { Write, Keep };

// Writes the row's columns into the row named by row.id. Fails without
// sending anything when the id is not an integer, and fails when no row has
// that id (a goods row deleted meanwhile).
DbOutcome update_goods(const DbHandle& db, const GoodsRow& row,
                       StockColumn stock = StockColumn::Write);
// Writes into the row named by edited.id only the columns in which `edited`
// differs from `loaded`, the row as the window read it. A column the user
// left alone keeps what is stored now: a sale may have lowered the stock,
// another window may have changed the row, since the window read it. Fails
// as update_goods does, also when nothing was changed and the row is gone.
DbOutcome update_changed_goods(const DbHandle& db, const GoodsRow& loaded,
                               const GoodsRow& edited);
// Sets only the stock of one row; fails as update_goods does.
DbOutcome update_goods_stock(const DbHandle& db, std::string_view id,
                             std::string_view stock);
// Deletes one row by id; false for an unusable id or when no row matched.
bool delete_goods(const DbHandle& db, std::string_view id);

// --- stock -----------------------------------------------------------------------

// One change of the stored stock of a goods row: `change` is added to it (a
// sale or a stock-out adds a negative number).
struct StockChange {
  long long id = 0;  // spzjid2
  double change = 0;
};

struct StockChangeResult {
  enum class Status {
    Changed,  // every row written
    Missing,  // a row named is gone; nothing written
    Failed,   // a statement failed (db_last_error says why); nothing written
    AlreadyStored,  // the `stored_count` query counted a row; nothing written
    Inexact,  // a new stock needs more significant digits than the stored
              // text keeps (numbers.h); nothing written
  };
  Status status = Status::Failed;
  long long missing_id = 0;                      // Missing: the lowest id without a row
  long long inexact_id = 0;                      // Inexact: the row whose stock it is
  std::map<long long, std::string> stock_after;  // Changed: the stored stock now, by id
  // From goods_stock_after_lock, when Changed: the update that writes
  // stock_after (to be run in the same transaction as the lock).
  std::string write_statement;
};

// The one way stock changes, for sales and stock moves alike; it runs inside
// the caller's transaction. The rows are read FOR UPDATE in ascending id
// order, whatever the order of the changes: two tills selling the same goods
// in another order then wait for each other instead of deadlocking. Both
// statements go to the rows by their ids, led there by their own conditions
// (no index is named: a shop's older table may lack the one named): the
// lock by its order, the update by a limit of as many rows as it has ids
// (goods_rows_limit). Without it, on a small goods table, the server would
// rather scan the whole index for the update, locking the rows of other
// tills' sales out of order. Each new stock is the stock stored now
// plus its changes, added in decimal and written as number text, so a sale
// made meanwhile elsewhere still counts. All rows are written by one
// statement.
//
// `stored_count`, when given, is a "select count(*) ..." that tells whether
// the caller's write is stored already (a sale sent again). It is asked in
// the statement that locks the rows, without locking what it reads: a
// second send of the same write waits for the rows, then sees the first.
StockChangeResult change_goods_stock(const DbHandle& db, const std::vector<StockChange>& changes,
                                     std::string_view stored_count = {});

// The two halves of change_goods_stock, for work that sends the reads of
// several tables in one trip and their writes in another (the sale): the
// statement that locks the rows ("" for no changes), and, from its rows, the
// result with the update that writes the new stock (not yet run).
std::string goods_stock_lock_statement(const std::vector<StockChange>& changes,
                                       std::string_view stored_count = {});
// "limit N": an update of `ids` goods rows by their ids ends so, to go to
// them by their ids (see change_goods_stock).
std::string goods_rows_limit(std::size_t ids);
StockChangeResult goods_stock_after_lock(const DbRows& rows,
                                         const std::vector<StockChange>& changes,
                                         bool with_stored_count);

// Look-ups. Nothing (nullopt) when there is no connection or the statement
// failed; otherwise the readable rows in the order of their ids. Codes and
// names are matched whole (pattern characters match only themselves), under
// the table's collation, which ignores letter case.
using GoodsRows = std::optional<std::vector<GoodsRow>>;
// `made`, when given, counts the rows made so far as they are made: a read
// of a whole table that runs apart shows on its notice how far it has got.
GoodsRows all_goods(const DbHandle& db, std::atomic<std::size_t>* made = nullptr);
GoodsRows goods_by_barcode(const DbHandle& db, std::string_view barcode);
GoodsRows goods_by_pinyin(const DbHandle& db, std::string_view code);
GoodsRows goods_by_name(const DbHandle& db, std::string_view name);
GoodsRows goods_name_contains(const DbHandle& db, std::string_view word);
// A text that is no id finds no goods, and is not asked about.
GoodsRows goods_by_id(const DbHandle& db, std::string_view id);

// Whether some goods row carries this barcode; nothing when it cannot be told.
std::optional<bool> barcode_in_use(const DbHandle& db, std::string_view barcode);

// The prefix of the codes the new-product window generates.
inline constexpr const char* kGoodsCodePrefix = "6939219";

// A goods code that no goods row carries yet: the prefix and six random
// digits, drawn again while the code is taken. Nothing when the table could
// not be asked: a code nobody checked may be another goods' barcode.
// `digits` stands in for the random source in tests.
std::optional<std::string> unused_goods_code(const DbHandle& db,
                                             const std::function<std::string()>& digits = {});

// --- categories and suppliers ---------------------------------------------------

struct NamedRow {
  std::string id;
  std::string name;
};
using NamedRows = std::optional<std::vector<NamedRow>>;

// All categories (spflxzid3, spflmc3) in the order they were added.
NamedRows all_categories(const DbHandle& db);
DbOutcome insert_category(const DbHandle& db, std::string_view name);
// False for an unusable id or when no category had it.
bool delete_category(const DbHandle& db, std::string_view id);

// All suppliers (ghsid4, ghsmc4) in the order they were added. Suppliers are
// only ever added.
NamedRows all_suppliers(const DbHandle& db);
DbOutcome insert_supplier(const DbHandle& db, std::string_view name);

}  // namespace kasvel
