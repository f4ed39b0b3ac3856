#pragma once
// Stock in and stock out of one goods row, with its record in kccx.
//
// A move raises or lowers the stored stock by the typed quantity and stores
// the other columns of the goods row from the window's boxes with it (the
// window's edits go in with the move). The stock is never taken from the
// window: it is read under lock in the same transaction that writes the new
// stock and the record, because a sale at another till may have lowered it
// since the window showed it.

#include "clock.h"
#include "goods_form.h"
#include "goods_tables.h"
#include "services.h"
#include "stock_records.h"

#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace kasvel {

enum class StockDirection { Increase, Decrease };

// --- the move itself (no windows) ------------------------------------------------

struct StockMoveRequest {
  GoodsRow goods;             // as the window shows it; goods.id names the row
  std::string quantity;       // as typed
  StockDirection direction = StockDirection::Increase;
  std::string operator_name;  // account name written into the record
  DateTime time;              // time of the move and of its operation number
};

struct StockMoveResult {
  enum class Status {
    Moved,       // committed: stock, goods columns and record
    NoQuantity,  // the quantity holds no number; nothing sent
    Failed,      // no connection, unusable id, goods gone, a statement refused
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

// One transaction: the stock read FOR UPDATE, the goods row written with the
// stored stock ± the quantity (as number text), the record inserted; every
// statement checked, everything rolled back on a failure.
StockMoveResult apply_stock_move(const DbHandle& db, const StockMoveRequest& request);

// --- the move from a goods window ---------------------------------------------------

// What a goods window hands to move_stock: where its boxes are, and how it
// shows the stored row again after a move.
struct StockMoveForm {
  QWidget* window = nullptr;
  GoodsBoxNames boxes{};
  const char* quantity_box = nullptr;
  // True for a window whose empty barcode box means "no goods shown": a
  // move then does nothing at all.
  bool needs_barcode = false;
  // Runs after a move that was done or declined at the question, once the
  // quantity box is emptied: the window reloads the goods row (product edit:
  // load_goods_by_barcode; product manager: empty and focus the search box,
  // then show_selected_goods). Not run after a refused quantity or a failure,
  // so the boxes keep what was typed.
  std::function<void()> after_move;
};

// The stock buttons of the goods windows: asks "您确定要给商品[name]加库存吗？"
// (or "扣库存吗？"), moves the stock on the store connection and reports by
// toast. On success the stock box shows the stored new stock before
// after_move runs. The logged-in cashier is the operator. A move already
// running (a click during its toasts) makes a second one do nothing.
void move_stock(Services& services, const StockMoveForm& form, StockDirection direction);

}  // namespace kasvel
