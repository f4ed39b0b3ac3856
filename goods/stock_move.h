#pragma once
// Stock in and stock out of one goods row, with its record in kccx.
//
// A move raises or lowers the stored stock by the typed quantity and writes
// nothing else of the goods row: the window's other boxes may be stale, and
// a price, name or status changed elsewhere meanwhile must stay. The stock is
// never taken from the window either: it is read under lock in the same
// transaction that writes the new stock and the record, because a sale at
// another till may have lowered it since the window showed it.

#include "clock.h"
#include "goods_form.h"
#include "goods_tables.h"
#include "services.h"
#include "stock_records.h"

#include <functional>
#include <string>
#include <string_view>

namespace kasvel {

enum class StockDirection { Increase, Decrease };

// --- the move itself (no windows) ------------------------------------------------

struct StockMoveRequest {
  std::string goods_id;       // the row the window loaded
  std::string quantity;       // as typed
  StockDirection direction = StockDirection::Increase;
  std::string operator_name;  // account name written into the record
  DateTime time;              // time of the move and of its operation number
};

struct StockMoveResult {
  enum class Status {
    Moved,       // committed: the stock and the record
    NoQuantity,  // the quantity holds no number; nothing sent
    Inexact,     // the quantity, or the stock it leaves, has more significant
                 // digits than the stored text keeps; nothing stored
    Missing,     // the goods row is gone; nothing stored
    Failed,      // no connection, unusable id, a statement refused; nothing stored
    Unknown,     // the connection failed at the commit and the move could
                 // not be looked for: it may be stored
  };
  Status status = Status::Failed;
  std::string new_stock;         // the stored stock after the move
  std::string operation_number;  // dh8 of the record
};

// True when the quantity text starts with a number (full-width forms count).
bool usable_quantity(std::string_view quantity);

// The quantity as the record keeps it: as typed for stock in, with a "-" in
// front for stock out ("-3" out is recorded "--3").
std::string recorded_quantity(std::string_view quantity, StockDirection direction);

// One transaction: the stock read FOR UPDATE and written as the stored stock
// ± the quantity (change_goods_stock), the record inserted with the goods'
// stored barcode, name, prices and status; every statement checked,
// everything rolled back on a failure and run again on a conflict with
// another till. After a commit whose answer was lost the record is looked
// for: found is Moved, absent is Failed.
StockMoveResult apply_stock_move(const DbHandle& db, const StockMoveRequest& request);

// --- the move from a goods window ---------------------------------------------------

// What a goods window hands to move_stock: the row id of the goods it
// loaded, its goods form and quantity box, and how it shows the stored row
// again after a move.
struct StockMoveForm {
  std::string goods_id;
  GoodsForm goods;
  TextBox* quantity = nullptr;
  // True for a window whose empty barcode box means "no goods shown": a
  // move then does nothing at all.
  bool needs_barcode = false;
  // Runs after a move that was done or declined at the question, once the
  // quantity box is emptied: the window reloads the goods row (product edit:
  // load_goods_by_barcode; product manager: empty and focus the search box,
  // then show_selected_goods). Not run after a refused quantity or a failure,
  // so the boxes keep what was typed.
  std::function<void()> after_move;
  // The window's own mark of a move running: a click during a move's
  // toasts makes a second one do nothing.
  bool* running = nullptr;
};

// The stock buttons of the goods windows: asks "您确定要给商品[name]加库存吗？"
// (or "扣库存吗？"), moves the stock on the store connection and reports by
// toast. On success the stock box shows the stored new stock before
// after_move runs. The logged-in cashier is the operator. A move already
// running in the window (form.running) makes a second one do nothing.
void move_stock(Services& services, const StockMoveForm& form, StockDirection direction);

}  // namespace kasvel
