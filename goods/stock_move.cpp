#include "stock_move.h"

#include "numbers.h"
#include "please_wait_window.h"
#include "reentry_guard.h"
#include "sql_quote.h"
#include "text_box.h"
#include "toast_window.h"

#include <QLineEdit>
#include <QWidget>

namespace kasvel {
namespace {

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

void toast(const char* text) { show_toast(text, 0, 0, 0, {}, 0, 300, 100); }

bool g_moving = false;

}  // namespace

bool usable_quantity(std::string_view quantity) { return text_has_number(quantity); }

std::string recorded_quantity(std::string_view quantity, StockDirection direction) {
  std::string out = direction == StockDirection::Decrease ? "-" : "";
  return out.append(quantity);
}

StockMoveResult apply_stock_move(const DbHandle& db, const StockMoveRequest& request) {
  using Status = StockMoveResult::Status;
  StockMoveResult result;
  if (!usable_quantity(request.quantity)) {
    result.status = Status::NoQuantity;
    return result;
  }
  auto id = sql_id(request.goods.id);
  if (!id) return result;

  DbTransaction transaction(db);
  if (!transaction.ok()) return result;
  DbRows stored = db_query(transaction.db(), "select jhl2 from spzj where spzjid2=" +
                                                 std::to_string(*id) + " for update");
  std::string stock;
  // No row: the goods were deleted since the window showed them.
  if (!stored || !db_read_field(stored, "jhl2", stock)) return result;

  const double change = text_to_number(request.quantity);
  const double now_stored = text_to_number(stock);
  GoodsRow goods = request.goods;
  goods.stock = number_text(request.direction == StockDirection::Increase
                                ? now_stored + change
                                : now_stored - change);
  if (!update_goods(transaction.db(), goods).ok) return result;

  StockRecord record;
  record.barcode = goods.barcode;
  record.name = goods.name;
  record.purchase_price = goods.purchase_price;
  record.sale_price = goods.sale_price;
  record.quantity = recorded_quantity(request.quantity, request.direction);
  record.status = goods.status;
  record.time = now_text(request.time);
  record.operator_name = request.operator_name;
  record.number = document_number(request.time);
  if (!insert_stock_record(transaction.db(), record).ok) return result;
  if (!transaction.commit()) return result;

  result.status = Status::Moved;
  result.new_stock = goods.stock;
  result.operation_number = record.number;
  return result;
}

void move_stock(Services& services, const StockMoveForm& form, StockDirection direction) {
  if (!form.window) return;
  ReentryGuard guard(g_moving);
  if (!guard) return;

  QWidget& window = *form.window;
  const DirectionTexts& texts = texts_for(direction);
  if (form.needs_barcode && control_text(window, form.boxes.barcode).empty()) return;

  const std::string quantity = control_text(window, form.quantity_box);
  if (!usable_quantity(quantity)) {
    toast(texts.no_quantity);
    return;
  }
  const std::string question = "您确定要给商品[" + control_text(window, form.boxes.name) +
                               texts.question_end;
  const bool yes =
      services.messages.ask(question, "温馨提示：", Buttons::YesNo, Icon::Question) == answer::kYes;
  if (yes) {
    StockMoveRequest request;
    request.goods = read_goods_boxes(window, form.boxes);
    request.quantity = quantity;
    request.direction = direction;
    request.operator_name = services.session.cashier;
    request.time = services.clock.now();
    StockMoveResult result;
    {
      PleaseWait wait;
      result = apply_stock_move(services.databases.store_db, request);
    }
    if (result.status != StockMoveResult::Status::Moved) {
      toast(texts.failed);
      return;
    }
    set_control_text(window, form.boxes.stock, result.new_stock);
    toast(texts.done);
  }
  set_control_text(window, form.quantity_box, "");
  if (form.after_move) form.after_move();
}

}  // namespace kasvel
