/*
 * Moves the stock of one goods row in or out and records the move. move_stock takes a goods
 * window's form, checks the typed quantity, asks the user, and runs apply_stock_move on the store
 * connection while the windows stay served. apply_stock_move changes only the stock and inserts
 * the record in one transaction, filling the record's goods columns from the stored row, not from
 * the window. A commit whose answer was lost is settled by looking for the record itself. The
 * result's status picks the toast or message shown, and the quantity box is emptied and after_move
 * run only after a move or a declined question.
 */
#include "stock_move.h"

#include "goods_tables.h"
#include "numbers.h"
#include "reentry_guard.h"
#include "sql_quote.h"
#include "text_box.h"


namespace kasvel {
namespace {

// The four texts of one direction, picked by texts_for, so each step of move_stock is written once
// for both directions.
struct DirectionTexts {
  const char* no_quantity;
  const char* question_end;
  const char* done;
  const char* failed;
};

constexpr DirectionTexts kIncreaseTexts{"请输入进货库存数量！", "]加库存吗？",
                                        "商品库存增加成功！", "商品库存增加失败！"};
constexpr DirectionTexts kDecreaseTexts{"请输入扣除库存数量！", "]扣库存吗？",
                                        "商品库存扣除成功！", "商品库存扣除失败！"};

const DirectionTexts& texts_for(StockDirection direction) {
  return direction == StockDirection::Increase ? kIncreaseTexts : kDecreaseTexts;
}

}  // namespace

bool usable_quantity(std::string_view quantity) { return text_has_number(quantity); }

// The prefix is built first and the typed text appended unchanged: "3" out becomes "-3", "3" in
// stays "3".
std::string recorded_quantity(std::string_view quantity, StockDirection direction) {
  std::string out = direction == StockDirection::Decrease ? "-" : "";
  return out.append(quantity);
}

namespace {

// The columns of the goods row that the record describes, as stored.
bool read_record_goods(const DbHandle& db, long long id, StockRecord& record) {
  // A failed read and a missing row both give false, which makes the transaction's callback return
  // false, so no record goes in without its goods columns.
  const GoodsRows rows = goods_by_id(db, std::to_string(id));
  if (!rows || rows->empty()) return false;
  const GoodsRow& goods = rows->front();
  record.barcode = goods.barcode;
  record.name = goods.name;
  record.purchase_price = goods.purchase_price;
  record.sale_price = goods.sale_price;
  record.status = goods.status;
  return true;
}

// After a commit whose answer was lost: the move is stored when its record
// is, named by its operation number, time and operator.
StockMoveResult settle_unknown_move(const DbHandle& lost, long long id, const StockRecord& record) {
  using Status = StockMoveResult::Status;
  StockMoveResult result;
  result.status = Status::Unknown;
  // Unless the lost connection's write is known to have settled, the record cannot be looked for
  // and the result stays Unknown.
  if (!db_lost_write_settled(lost)) return result;
  const DbHandle& db = lost;
  // No value means the look-up itself failed (still Unknown); false means the record is absent, so
  // the move was not stored (Failed).
  const std::optional<bool> stored = stock_record_stored(db, record);
  if (!stored) return result;
  if (!*stored) {
    result.status = Status::Failed;
    return result;
  }
  result.status = Status::Moved;
  // The stock is read again here; when that read fails the status is still Moved but new_stock
  // stays empty.
  if (const GoodsRows goods = goods_by_id(db, std::to_string(id)); goods && !goods->empty())
    result.new_stock = goods->front().stock;
  result.operation_number = record.number;
  return result;
}

}  // namespace

StockMoveResult apply_stock_move(const DbHandle& db, const StockMoveRequest& request) {
  using Status = StockMoveResult::Status;
  StockMoveResult result;
  // Both checks run before the handle or id is touched, so a bad quantity never reaches the
  // database.
  if (!usable_quantity(request.quantity)) {
    result.status = Status::NoQuantity;
    return result;
  }
  if (!number_fits_stored_text(request.quantity)) {
    result.status = Status::Inexact;
    return result;
  }
  auto id = sql_id(request.goods_id);
  // An unusable id or an empty handle leaves the default status, Failed.
  if (!id || !db) return result;

  const double quantity = text_to_number(request.quantity);
  // For "2.5" out: change is -2.5 while the record keeps the typed text as "-2.5".
  const double change = request.direction == StockDirection::Increase ? quantity : -quantity;
  StockRecord record;
  record.quantity = recorded_quantity(request.quantity, request.direction);
  record.time = now_text(request.time);
  record.operator_name = request.operator_name;
  // Time and number both come from request.time, so a later look-up after a lost commit searches
  // for the same values this record carries.
  record.number = document_number(request.time);

  // Only the stock is written: the window's other boxes may be stale, and
  // writing them would undo a price or name changed elsewhere meanwhile.
  Status failure = Status::Failed;
  const DbCommit outcome = db_run_transaction(db, [&](const DbHandle& tx) {
    // Reset on each run of the callback, because the transaction may run it again after a conflict
    // and a status from an earlier try must not carry over.
    failure = Status::Failed;
    // One id with its signed change; stock_after is read by that id only once the status is
    // Changed.
    const StockChangeResult changed = change_goods_stock(tx, {{*id, change}});
    if (changed.status == StockChangeResult::Status::Missing) failure = Status::Missing;
    if (changed.status == StockChangeResult::Status::Inexact) failure = Status::Inexact;
    if (changed.status != StockChangeResult::Status::Changed) return false;
    result.new_stock = changed.stock_after.at(*id);
    // The insert runs only when the stored goods row was read into the record.
    return read_record_goods(tx, *id, record) && insert_stock_record(tx, record).ok;
  });
  switch (outcome) {
    case DbCommit::Committed:
      result.status = Status::Moved;
      result.operation_number = record.number;
      return result;
    case DbCommit::Unknown:
      // The record passed on holds the number, time and operator the look-up needs.
      return settle_unknown_move(db, *id, record);
    case DbCommit::Failed:
      break;
  }
  // failure holds what the last run of the callback saw; new_stock is cleared because a value set
  // before the rollback was never stored.
  result.status = failure;
  result.new_stock.clear();
  return result;
}

void move_stock(Services& services, const StockMoveForm& form, StockDirection direction) {
  const GoodsBoxes& boxes = form.goods.boxes;
  // Without any of these boxes the call does nothing, not even a toast.
  if (!form.quantity || !boxes.barcode || !boxes.name || !boxes.stock) return;
  bool alone = false;  // a form without a mark of its window's own
  // With no window flag a local bool stands in; it is fresh on each call, so it keeps out no
  // second move.
  ReentryGuard guard(form.running ? *form.running : alone);
  if (!guard) return;

  const DirectionTexts& texts = texts_for(direction);
  // A window that needs a barcode treats an empty box as no goods shown and returns silently.
  if (form.needs_barcode && boxes.barcode->text().isEmpty()) return;

  const std::string quantity = form.quantity->text_utf8();
  if (!usable_quantity(quantity)) {
    services.toast.show(texts.no_quantity);
    return;
  }
  // More digits than a stored stock keeps: counted, it would be another
  // quantity than the one typed.
  if (!number_fits_stored_text(quantity)) {
    services.toast.show("数量的有效数字超过13位，无法准确保存！", 500);
    return;
  }
  const std::string question = "您确定要给商品[" + boxes.name->text_utf8() +
                               texts.question_end;
  const bool yes =
      services.messages.ask(question, kNoticeTitle, Buttons::YesNo, Icon::Question) == answer::kYes;
  if (yes) {
    StockMoveRequest request;
    request.goods_id = form.goods_id;
    request.quantity = quantity;
    request.direction = direction;
    request.operator_name = services.session.cashier;
    request.time = services.clock.now();
    StockMoveResult result;
    {
      // The handle is copied before the wait starts; the block ends the wait before any toast or
      // message appears.
      const DbHandle db = services.databases.store_db;
      PleaseWait wait(services.please_wait, services.databases);
      wait.run_serving_windows([&] { result = apply_stock_move(db, request); });
    }
    if (result.status == StockMoveResult::Status::Missing) {
      services.toast.show("商品已不存在，库存没有改动！");
      return;
    }
    if (result.status == StockMoveResult::Status::Inexact) {
      services.toast.show("库存超出可准确保存的位数，库存没有改动！", 500);
      return;
    }
    if (result.status == StockMoveResult::Status::Unknown) {
      // It may be stored: moving it again could count it twice.
      services.messages.tell("保存时与数据库的连接中断，无法确认库存是否已经改动。请先查看库存记录，"
                         "不要直接重做。",
                         "错误", Icon::Error);
      return;
    }
    if (result.status != StockMoveResult::Status::Moved) {
      services.toast.show(texts.failed);
      return;
    }
    // The box shows the stored stock the transaction returned, not a sum made from the window's
    // stale value.
    boxes.stock->set_text(result.new_stock);
    services.toast.show(texts.done);
  }
  // Reached after a move and after a "no" answer; every failure above returns first, keeping the
  // typed quantity.
  form.quantity->set_text(QString());
  if (form.after_move) form.after_move();
}

}  // namespace kasvel
