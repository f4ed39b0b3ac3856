/*
 * Tests apply_stock_move and the window flow move_stock that wraps it. apply_stock_move adds a
 * quantity to the stored stock of one goods row, or takes it away, and writes one record row for
 * each move. StockMoveTest adds one goods row in SetUp and builds requests stamped with the
 * fixture's manual clock. Its helpers read the goods table and the newest record back through the
 * test database. StockMoveFormTest lays a goods window over that row, so the form tests can type a
 * quantity and check boxes, toasts, questions and records together. Cases in one table share the
 * row, so several loops reset the stock or add the row again first.
 */
#include "goods_fixture.h"
#include "goods_form.h"
#include "login_window.h"
#include "manual_clock.h"
#include "stock_move.h"
#include "text_box.h"

#include <QComboBox>

namespace kasvel {
namespace {

using namespace test;

class StockMoveTest : public GoodsTest {
 protected:
  void SetUp() override {
    GoodsTest::SetUp();
    // The row starts with barcode 690 and stock 10, the value the refusal cases check is left
    // unchanged; the returned id is what every request names.
    id = add_goods("690", "可乐", "10");
  }

  // Builds a request for the fixture's row with a fixed operator name. The time is read from the
  // manual clock here, when the request is built and not when the move runs, so the record's time
  // and operation number are known in advance.
  StockMoveRequest request(const std::string& quantity, StockDirection direction) {
    StockMoveRequest r;
    r.goods_id = id;
    r.quantity = quantity;
    r.direction = direction;
    r.operator_name = "张三";
    r.time = clock.now();
    return r;
  }
  void set_stock(const std::string& stock) {
    // Has no where clause, so it writes the stock of every goods row; the fixture holds one. An
    // empty text stores an empty stock, which the first table uses as a case.
    tdb.exec("update spzj set jhl2=" + sql_text(stock));
  }
  std::string stored(const char* column) {
    // The column may be any expression, such as a concat of two columns; with one goods row,
    // scalar returns that row's value.
    return tdb.scalar(std::string("select ") + column + " from spzj");
  }
  std::string record(const char* column) {
    // Orders by the record id, newest first, so this reads the record of the last move made.
    return tdb.scalar(std::string("select ") + column + " from kccx order by kccxid8 desc limit 1");
  }

  // A reference into the test services, so moving this clock moves the time the code under test
  // sees.
  ManualClock& clock = tsv.clock;
  std::string id;
};

constexpr auto kIn = StockDirection::Increase;
constexpr auto kOut = StockDirection::Decrease;

TEST_F(StockMoveTest, NewStockIsTheStoredStockPlusOrMinusTheQuantity) {
  struct Case {
    const char* stored;
    const char* quantity;
    StockDirection direction;
    const char* new_stock;
    const char* recorded;
  };
  // Traced: an empty or non-numeric stored stock counts as 0, so "" + 5 = 5 and "abc" - 2 = -2.
  // New stocks drop trailing zeros (12 + 0.50 = 12.5), but the record keeps the typed text. For a
  // decrease the record is the typed text with a "-" put in front, so -3 out gives 10 - (-3) = 13
  // and a record of "--3". "５个" counts as 5 (1 + 5 = 6) and is recorded as typed.
  const Case kCases[] = {
      {"10", "5", kIn, "15", "5"},
      {"12", "0.50", kIn, "12.5", "0.50"},
      {"", "5", kIn, "5", "5"},
      {"10", "-3", kIn, "7", "-3"},
      {"10", "-3", kOut, "13", "--3"},
      {"2", "5", kOut, "-3", "-5"},
      {"1", "５个", kIn, "6", "５个"},
      {"abc", "2", kOut, "-2", "-2"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.stored) + " / " + c.quantity);
    set_stock(c.stored);
    StockMoveRequest r = request(c.quantity, c.direction);
    StockMoveResult result = apply_stock_move(store_db, r);
    // ASSERT ends the whole test at the first case that does not move, since its later checks
    // would read another case's state.
    ASSERT_EQ(result.status, StockMoveResult::Status::Moved);
    EXPECT_EQ(result.new_stock, c.new_stock);
    EXPECT_EQ(stored("jhl2"), c.new_stock);
    EXPECT_EQ(record("jhkc8"), c.recorded);
  }
  // One record row per case: every case moves, and set_stock leaves the records alone, so the
  // count equals the number of cases.
  EXPECT_EQ(count("kccx"), std::to_string(std::size(kCases)));
}

TEST_F(StockMoveTest, OnlyTheStockIsWrittenAndTheRecordDescribesTheStoredGoods) {
  // The window shows the row as it was loaded; meanwhile another window
  // changed the price, the name and the status. The move keeps those
  // changes: it writes the stock alone, and its record describes the row
  // as stored.
  StockMoveRequest r = request("4", kIn);
  // Runs after the request is built and before the move, so the request still carries the row as
  // it was first loaded.
  tdb.exec("update spzj set xsj2='6.5', pm2='可口可乐', spzt2='禁用'");
  // Every goods column except the stock, joined with '|', taken after the other window's changes
  // so the move must leave this text as it is.
  const std::string before = tdb.scalar(
      "select concat_ws('|',tm2,jhj2,pm2,xsj2,fl2,pym2,kcsx2,ghs2,kcxx2,scq2,bzq2,spzt2,hyj2,bz2,"
      "jsjf2,yxdz2) from spzj");
  StockMoveResult result = apply_stock_move(store_db, r);
  ASSERT_EQ(result.status, StockMoveResult::Status::Moved);
  EXPECT_EQ(stored("jhl2"), "14");
  EXPECT_EQ(tdb.scalar("select concat_ws('|',tm2,jhj2,pm2,xsj2,fl2,pym2,kcsx2,ghs2,kcxx2,scq2,bzq2,"
                       "spzt2,hyj2,bz2,jsjf2,yxdz2) from spzj"),
            before);
  // The record copies the barcode, name, prices and status from the row as stored after the
  // changes above, not as they were when the request was built.
  EXPECT_EQ(tdb.scalar("select concat_ws('|',sptm8,pm8,jhj8,xsj8,jhkc8,spzt8,sj8,syy8) from kccx"),
            "690|可口可乐|3|6.5|4|禁用|2016-08-11 06:20:30|张三");
  EXPECT_EQ(record("dh8"), result.operation_number);
  // The operation number begins with the fixed clock's fields written without leading zeros
  // (twelve characters here) and has 17 characters in all.
  EXPECT_EQ(result.operation_number.substr(0, 12), "201681162030");
  EXPECT_EQ(result.operation_number.size(), 17u);
}

TEST_F(StockMoveTest, RefusedAndFailedMovesLeaveNoTrace) {
  struct Case {
    const char* what;
    const char* quantity;
    std::function<void(StockMoveRequest&)> change;
    StockMoveResult::Status status;
  };
  // Traced: text without digits is NoQuantity, a row removed before the move is Missing, an empty
  // id fails, and a record the GBK column cannot hold rolls back the stock update. A quantity of
  // twenty digits is Inexact before any sum. 10 + 0.000000000001 is Inexact because the sum needs
  // more significant digits than the stock can keep.
  const Case kCases[] = {
      {"empty quantity", "", {}, StockMoveResult::Status::NoQuantity},
      {"quantity without a number", "abc", {}, StockMoveResult::Status::NoQuantity},
      {"goods deleted meanwhile", "5",
       [&](StockMoveRequest&) { tdb.exec("delete from spzj"); }, StockMoveResult::Status::Missing},
      {"no row id", "5", [](StockMoveRequest& r) { r.goods_id = ""; },
       StockMoveResult::Status::Failed},
      // The record cannot be stored (a name GBK cannot hold): the stock
      // update before it is rolled back.
      {"record refused", "5", [](StockMoveRequest& r) { r.operator_name = "张😀"; },
       StockMoveResult::Status::Failed},
      {"a quantity of twenty digits", "99999999999999999999", {}, StockMoveResult::Status::Inexact},
      // 10.000000000001 needs fourteen digits.
      {"a quantity too fine for the stock", "0.000000000001", {},
       StockMoveResult::Status::Inexact},
      {"goods row refused", "5",
       [&](StockMoveRequest&) {
         // Makes every update of the goods table raise an error, so the stock update itself fails.
         // It is the last case, so the trigger reaches no other case.
         tdb.exec("create trigger refuse_goods before update on spzj for each row "
                  "signal sqlstate '45000' set message_text='refused'");
       },
       StockMoveResult::Status::Failed},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The deleted-goods case removes the row; the next case adds it again with stock 10 and takes
    // its new id before building the request.
    if (count("spzj") == "0") id = add_goods("690", "可乐", "10");
    StockMoveRequest r = request(c.quantity, kIn);
    // Runs after the request is built, so a change can edit the request or alter the database
    // before the move.
    if (c.change) c.change(r);
    EXPECT_EQ(apply_stock_move(store_db, r).status, c.status);
    // Counts rows whose stock is not 10, so it holds whether the row still exists or was deleted
    // by the case.
    EXPECT_EQ(count("spzj", "jhl2 <> '10'"), "0");
    EXPECT_EQ(count("kccx"), "0");
  }
  // With a null database handle the move fails without touching any table.
  EXPECT_EQ(apply_stock_move(nullptr, request("5", kIn)).status,
            StockMoveResult::Status::Failed);
}

TEST_F(StockMoveTest, AMoveWhoseCommitAnswerIsLostIsLookedFor) {
  struct Case {
    const char* what;
    DbCommitFault fault;
    StockMoveResult::Status status;
    const char* stock;
  };
  const Case kCases[] = {
      {"answer lost after the commit", DbCommitFault::LoseCommitAnswer,
       StockMoveResult::Status::Moved, "15"},
      {"connection gone before the commit", DbCommitFault::BreakBeforeCommit,
       StockMoveResult::Status::Failed, "10"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    set_stock("10");
    tdb.exec("delete from kccx");
    // A fresh store connection per case, so the fault set next applies only to this case's commit
    // and not to the fixture's other work.
    store_db.replace(tdb.connect_store());
    // Arms a fault for the next commit on this connection. LoseCommitAnswer commits but loses the
    // reply; BreakBeforeCommit drops the link before the commit.
    store_db.get()->set_next_commit_fault(c.fault);
    const StockMoveResult result = apply_stock_move(store_db, request("5", kIn));
    // When the reply is lost, the move looks for its own record and reports Moved with 10 + 5 =
    // 15. When the link broke first, nothing was stored, so the result is Failed and the stock
    // stays 10.
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(stored("jhl2"), c.stock);
    EXPECT_EQ(count("kccx"), c.status == StockMoveResult::Status::Moved ? "1" : "0");
    if (c.status == StockMoveResult::Status::Moved) {
      EXPECT_EQ(result.new_stock, "15");
    }
  }
}

// A goods window as the product edit window lays out its boxes.
class StockMoveFormTest : public StockMoveTest {
 protected:
  void SetUp() override {
    tsv.session.cashier = "张三";
    StockMoveTest::SetUp();
    GoodsForm& goods = form.goods;
    // Builds the boxes in the product edit window's layout and hands back the quantity box through
    // form.quantity. The checks below read 编辑框5 as the quantity box and 编辑框6 as the stock box.
    goods.boxes = make_goods_boxes(&window, kProductEditBoxes, &form.quantity);
    goods.category = make_name_box(&window, "组合框1");
    goods.supplier = make_name_box(&window, "组合框2");
    goods.flags = new GoodsFlags(&window);
    goods.id = new TextBox("ID1", &window);
    // Reads the stored row back by the fixture's id, so the window shows stock 10 as loaded.
    GoodsRow row = goods_by_id(store_db, id)->front();
    row.category = "饮料";
    show_goods_form(goods, row);
    form.goods_id = row.id;
    // Counts reloads, so a test can tell whether the window asked to be reloaded after the move.
    form.after_move = [this] { ++reloads; };
  }
  QString box_text(const char* name) { return text_of(window, name); }

  QWidget window;
  StockMoveForm form;
  int reloads = 0;
};

TEST_F(StockMoveFormTest, AConfirmedMoveShowsTheStoredStockAndReloads) {
  set_stock("7");  // sold at the till since the window loaded 10
  form.quantity->set_text("5");
  form.goods.boxes.sale_price->set_text("6");
  // Asks once before moving. The new stock is the stored 7 + 5 = 12, not the loaded 10 + 5.
  move_stock(services, form, kIn);
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].text, "您确定要给商品[可乐]加库存吗？");
  EXPECT_EQ(box.shown[0].title, "温馨提示：");
  EXPECT_EQ(box.shown[0].buttons, Buttons::YesNo);
  EXPECT_EQ(toast.last_text(), "商品库存增加成功！");
  // Only the stock is written: the sale price typed into the window is not.
  EXPECT_EQ(stored("concat(jhl2,'/',xsj2)"), "12/5");
  // After a move, the stock box shows the stored result and the quantity box is emptied.
  EXPECT_EQ(box_text("编辑框6"), "12");
  EXPECT_EQ(box_text("编辑框5"), "");
  EXPECT_EQ(record("syy8"), "张三");
  EXPECT_EQ(reloads, 1);
}

TEST_F(StockMoveFormTest, TheOperatorIsTheLoggedInCashier) {
  // Changed after SetUp, yet the record names it, so the operator is read from the session when
  // the move is made.
  tsv.session.cashier = "李四";
  form.quantity->set_text("1");
  move_stock(services, form, kOut);
  EXPECT_EQ(toast.last_text(), "商品库存扣除成功！");
  // A decrease records the typed quantity with a "-" in front.
  EXPECT_EQ(record("concat(syy8,'/',jhkc8)"), "李四/-1");
}

TEST_F(StockMoveFormTest, DeclinedRefusedAndFailedMoves) {
  struct Case {
    const char* what;
    StockDirection direction;
    const char* quantity;
    int answer;
    bool delete_goods_first;
    bool asked;
    const char* toast;  // "" for none
    const char* quantity_after;
    int reloads;
  };
  // Traced: a declined question empties the quantity and still reloads once. Empty or digitless
  // text is refused before asking; the empty box stays empty and "abc" stays. Twenty digits are
  // refused before asking. A quantity too fine for the stock is asked first and refused after. A
  // deleted row is asked, then told, keeps the quantity and does not reload.
  const Case kCases[] = {
      {"declined", kIn, "5", answer::kNo, false, true, "", "", 1},
      {"empty quantity in", kIn, "", answer::kYes, false, false, "请输入进货库存数量！", "", 0},
      {"no number out", kOut, "abc", answer::kYes, false, false, "请输入扣除库存数量！", "abc", 0},
      {"twenty digits in", kIn, "99999999999999999999", answer::kYes, false, false,
       "数量的有效数字超过13位，无法准确保存！", "99999999999999999999", 0},
      {"too fine for the stock out", kOut, "0.0000000000001", answer::kYes, false, true,
       "库存超出可准确保存的位数，库存没有改动！", "0.0000000000001", 0},
      {"goods deleted out", kOut, "5", answer::kYes, true, true, "商品已不存在，库存没有改动！", "5",
       0},
      {"goods deleted in", kIn, "5", answer::kYes, true, true, "商品已不存在，库存没有改动！", "5",
       0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The delete is not undone, so the deleted-goods cases come last; the second one finds the row
    // already gone.
    if (c.delete_goods_first) tdb.exec("delete from spzj");
    box.shown.clear();
    // Answers are queued only for cases that expect the question.
    if (c.asked) box.script({c.answer});
    reloads = 0;
    // Puts a marker in the toast so a case that shows no toast still reads "-" as its last text.
    toast.show("-");
    form.quantity->set_text(c.quantity);
    move_stock(services, form, c.direction);
    EXPECT_EQ(box.shown.size(), c.asked ? 1u : 0u);
    EXPECT_EQ(toast.last_text(), *c.toast ? c.toast : "-");
    EXPECT_EQ(box_text("编辑框5"), c.quantity_after);
    // The stock box still shows the 10 loaded in SetUp, since no case in this table moves any
    // stock.
    EXPECT_EQ(box_text("编辑框6"), "10");
    EXPECT_EQ(reloads, c.reloads);
    EXPECT_EQ(count("kccx"), "0");
    EXPECT_EQ(count("spzj", "jhl2 <> '10'"), "0");
  }
}

TEST_F(StockMoveFormTest, AWindowShowingNoGoodsDoesNothing) {
  // A window that must show a barcode but has an empty barcode box shows no goods. move_stock then
  // returns before asking, keeps the quantity box and writes nothing.
  form.needs_barcode = true;
  form.goods.boxes.barcode->set_text("");
  form.quantity->set_text("5");
  toast.show("-");
  move_stock(services, form, kIn);
  EXPECT_TRUE(box.shown.empty());
  EXPECT_EQ(toast.last_text(), "-");
  EXPECT_EQ(box_text("编辑框5"), "5");
  EXPECT_EQ(reloads, 0);
  EXPECT_EQ(count("kccx"), "0");
}

}  // namespace
}  // namespace kasvel
