#include "cashier_fixture.h"
#include "cart_lines.h"
#include "till_probe.h"
#include "held_orders.h"
#include "sql_quote.h"
#include "tcp_forwarder.h"
#include "text_box.h"
#include "window_gaps.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <functional>

namespace kasvel {
namespace {

using namespace test;
using test::milliseconds_of;

CartLine line(const std::string& barcode, const std::string& name, const char* base,
             const char* factor, const char* quantity) {
  return {barcode, name, base, factor, quantity, "", "", "7", "50", "1", "3", "饮料"};
}

TEST(HeldOrderRules, RepeatedNumbersAreListedOnce) {
  std::vector<HeldOrder> orders = {{"A", "t1"}, {"A", "t2"}, {"B", "t3"}, {"A", "t4"}, {"C", "t5"}};
  drop_repeated_held_numbers(orders);
  EXPECT_EQ(orders, (std::vector<HeldOrder>{{"A", "t1"}, {"B", "t3"}, {"C", "t5"}}));
}

TEST(HeldOrderRules, ARestoredLineIsPricedForTheSaleItJoins) {
  struct Case {
    std::string name;
    bool member;
    const char* factor;
  };
  const Case cases[] = {{"可乐", false, "1"},
                        {"可乐", true, "0.9"},
                        {"[赠品]可乐", true, "0"},
                        {"[赠品]可乐", false, "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + (c.member ? " member" : ""));
    HeldRow held{4, line("690", c.name, "10", "0.8", "2"), "N1"};
    CartLine restored = restored_line(held, c.member, "0.9");
    EXPECT_EQ(restored.factor.text(), c.factor);
    EXPECT_EQ(restored.name, c.name);
    EXPECT_EQ(restored.quantity.text(), "2");
    EXPECT_EQ(restored.points.text(), "");
    EXPECT_EQ(restored.category, "");
  }
}

class HeldOrdersTest : public CashierFixture {
 protected:
  void SetUp() override {
    CashierFixture::SetUp();
    ShopSettings(tdb.run_dir()).set_points_ratio("1");
  }
  QString label(const char* name) { return find<QLabel>(name)->text(); }
  QTreeWidget* held_list() { return find<QTreeWidget>("超级列表框2"); }
  void fill(const std::vector<CartLine>& rows) {
    test::put_lines(window->sale(), rows);
    window->recalculate_cart();
  }
  void load_member() {
    tdb.exec("insert into hyfl set flmc5='金卡',hyzk5='0.9'");
    tdb.exec("insert into xzhy set hykh6='M1',hyfl6='金卡',hyxm6='张三',ye6='100',jf6='5'");
    find<TextBox>("编辑框3")->set_text("M1");
    window->show_member_on_cashier();
    ASSERT_TRUE(window->sale().member_loaded());
  }
  void hold_from_menu() { menu("会员管理")->findChild<QAction*>("商品挂单")->trigger(); }
  std::string held_count() { return tdb.scalar("select count(*) from guadan"); }
  void show_panel(bool on) {
    auto* button = find<QPushButton>("图形按钮9");
    if (button->isChecked() != on) button->click();
  }
  void restore(int row) {
    QTreeWidgetItem* item = held_list()->topLevelItem(row);
    ASSERT_NE(item, nullptr);
    held_list()->setCurrentItem(item);
    emit held_list()->itemDoubleClicked(item, 0);
  }
};

TEST_F(HeldOrdersTest, AnEmptyCartIsNotHeld) {
  open();
  load_member();
  const std::string number = window->sale().order_number();
  hold_from_menu();
  EXPECT_EQ(held_count(), "0");
  EXPECT_EQ(window->sale().order_number(), number);
  EXPECT_TRUE(window->sale().member_loaded());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(HeldOrdersTest, HoldingWritesEveryLineAndStartsANewSale) {
  open();
  load_member();
  // Names that need escaping are held as they are.
  const std::vector<CartLine> lines = {line("6901", "可乐'; drop table guadan; --", "3", "1", "2"),
                                      line("6902", "縗' \\ 100%_", "4", "0.8", "1"),
                                      line("6903", "[赠品]雪碧", "5", "0", "1")};
  fill(lines);
  const std::vector<CartLine> held = window->sale().lines();
  const std::string number = window->sale().order_number();
  clock.set({2016, 9, 1, 8, 5, 0});
  hold_from_menu();

  EXPECT_EQ(window->sale().line_count(), 0);
  EXPECT_NE(window->sale().order_number(), number);
  EXPECT_EQ(label("透明标签3"), "￥0");
  EXPECT_EQ(label("透明标签2"), "共计 0 件商品");
  EXPECT_EQ(label("透明标签7"), "普通客户");
  EXPECT_EQ(window->sale().member_discount(), "1");
  ASSERT_EQ(held_count(), "3");
  DbRows rows = db_query(store_db.get(), "select * from guadan order by gdid11");
  for (const CartLine& expected : held) {
    const char* columns[] = {"sptm11", "spmc11",   "yj11",   "zk11",   "sl11",
                             "xj11",   "xiaoji11", "idid11", "xykc11", "spjj11"};
    for (int c = 0; c < 10; ++c) EXPECT_EQ(db_field(rows, columns[c]), cart_cell(expected, c)) << columns[c];
    EXPECT_EQ(db_field(rows, "danhao11"), number);
    EXPECT_EQ(db_field(rows, "gdsj11"), "2016-09-01 08:05:00");
    db_next_row(rows);
  }
}

TEST_F(HeldOrdersTest, AFailedHoldKeepsTheCartAndLeavesNoRows) {
  struct Case {
    const char* what;
    std::function<void()> break_it;
  };
  const Case cases[] = {
      // The third line cannot be stored (the barcode column is 128 wide):
      // the two rows written before it go again.
      {"third insert fails",
       [&] { test::put_lines(window->sale(), {line(std::string(200, '9'), "长码", "1", "1", "1")}); }},
      {"no connection", [&] { store_db.replace(nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store_db.replace(tdb.connect_store());
    boxes.shown.clear();
    open();
    load_member();
    tdb.exec("delete from hyfl");
    tdb.exec("delete from xzhy");
    fill({line("6901", "可乐", "3", "1", "2"), line("6902", "雪碧", "4", "1", "1")});
    c.break_it();
    const std::vector<CartLine> before = window->sale().lines();
    const std::string number = window->sale().order_number();
    hold_from_menu();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, "温馨提示：");
    EXPECT_NE(boxes.shown[0].text.find("购物车已保留"), std::string::npos);
    EXPECT_EQ(held_count(), "0");
    EXPECT_EQ(window->sale().lines(), before);
    EXPECT_EQ(window->sale().order_number(), number);
    EXPECT_TRUE(window->sale().member_loaded());
    delete window.data();
  }
}

TEST_F(HeldOrdersTest, ThePanelListsEachHeldOrderOnce) {
  open();
  fill({line("1", "a", "1", "1", "1"), line("2", "b", "1", "1", "1")});
  const std::string first = window->sale().order_number();
  clock.set({2016, 9, 1, 8, 0, 0});
  TillProbe::hold_cart(*window);
  fill({line("3", "c", "1", "1", "1"), line("4", "d", "1", "1", "1"), line("5", "e", "1", "1", "1"),
        line("6", "f", "1", "1", "1")});
  const std::string second = window->sale().order_number();
  clock.set({2016, 9, 1, 9, 30, 0});
  TillProbe::hold_cart(*window);
  ASSERT_EQ(held_count(), "6");

  auto* panel = find<QGroupBox>("分组框3");
  EXPECT_FALSE(panel->isVisibleTo(window));
  show_panel(true);
  EXPECT_TRUE(panel->isVisibleTo(window));
  EXPECT_EQ(held_list()->headerItem()->text(0), "单号");
  EXPECT_EQ(held_list()->headerItem()->text(1), "时间");
  ASSERT_EQ(held_list()->topLevelItemCount(), 2);
  EXPECT_EQ(held_list()->topLevelItem(0)->text(0).toStdString(), first);
  EXPECT_EQ(held_list()->topLevelItem(0)->text(1), "2016-09-01 08:00:00");
  EXPECT_EQ(held_list()->topLevelItem(1)->text(0).toStdString(), second);
  show_panel(false);
  EXPECT_FALSE(panel->isVisibleTo(window));
}

// A row takes back the order it was listed from, whatever its number cell
// shows: here the two rows show each other's numbers.
TEST_F(HeldOrdersTest, ARowTakesBackItsOwnOrderWhateverItsNumberCellShows) {
  open();
  fill({line("6901", "可乐", "3", "1", "1")});
  const std::string first = window->sale().order_number();
  TillProbe::hold_cart(*window);
  fill({line("6902", "雪碧", "4", "1", "1")});
  TillProbe::hold_cart(*window);
  show_panel(true);
  ASSERT_EQ(held_list()->topLevelItemCount(), 2);
  QTreeWidgetItem* top = held_list()->topLevelItem(0);
  QTreeWidgetItem* next = held_list()->topLevelItem(1);
  ASSERT_EQ(top->text(0).toStdString(), first);
  top->setText(0, next->text(0));
  next->setText(0, QString::fromStdString(first));
  restore(0);
  EXPECT_EQ(window->sale().order_number(), first);
  ASSERT_EQ(window->sale().line_count(), 1);
  EXPECT_EQ(window->sale().lines()[0].name, "可乐");
}

TEST_F(HeldOrdersTest, RestoringAppendsTheHeldLinesUnderTheHeldNumber) {
  open();
  fill({line("6901", "可乐", "10", "0.8", "2"), line("6902", "[赠品]雪碧", "5", "0", "1")});
  const std::string held_number = window->sale().order_number();
  TillProbe::hold_cart(*window);
  fill({line("6903", "果汁", "6", "1", "1")});
  const QByteArray qr_before = window->order_qr_picture();
  load_member();  // the restored order joins this member's sale
  show_panel(true);
  restore(0);

  EXPECT_FALSE(find<QGroupBox>("分组框3")->isVisibleTo(window));
  EXPECT_FALSE(find<QPushButton>("图形按钮9")->isChecked());
  EXPECT_EQ(window->sale().order_number(), held_number);
  EXPECT_NE(window->order_qr_picture(), qr_before);
  EXPECT_EQ(held_count(), "0");
  const std::vector<CartLine> rows = window->sale().lines();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "果汁");
  // Priced for the member now loaded; the gift stays free; no points.
  EXPECT_EQ(rows[1],
            (CartLine{"6901", "可乐", "10", "0.9", "2", "9", "18", "7", "50", "1", "", ""}));
  EXPECT_EQ(rows[2].factor.text(), "0");
  EXPECT_EQ(rows[2].subtotal.text(), "0");
  EXPECT_EQ(label("透明标签3"), "￥24");
  EXPECT_EQ(label("透明标签2"), "共计 4 件商品");
}

TEST_F(HeldOrdersTest, AnOrdinaryCustomerGetsTheFullPriceBack) {
  open();
  fill({line("6901", "可乐", "10", "0.8", "1")});
  TillProbe::hold_cart(*window);
  show_panel(true);
  restore(0);
  ASSERT_EQ(window->sale().line_count(), 1);
  EXPECT_EQ(window->sale().lines()[0].factor.text(), "1");
  EXPECT_EQ(window->sale().lines()[0].price.text(), "10");
}

TEST_F(HeldOrdersTest, AnOrderTakenAtAnotherTillIsNotRestoredAgain) {
  open();
  fill({line("6901", "可乐", "3", "1", "1")});
  TillProbe::hold_cart(*window);
  const std::string number = window->sale().order_number();
  show_panel(true);
  // The other till takes the order while this panel still lists it.
  tdb.exec("delete from guadan");
  restore(0);
  EXPECT_EQ(window->sale().line_count(), 0);
  EXPECT_EQ(window->sale().order_number(), number);
  EXPECT_EQ(toast.last_text(), "该挂单已被取回！");
}

TEST_F(HeldOrdersTest, OnlyRowsThisTillDeletedAreTaken) {
  DbHandle db = store_db.get();
  ASSERT_TRUE(write_held_order(
      db,
      {line("1", "a", "1", "1", "1"), line("2", "b", "1", "1", "1"), line("3", "c", "1", "1", "1")},
      "N%1", "t"));
  ASSERT_TRUE(write_held_order(db, {line("9", "z", "1", "1", "1")}, "N21", "t"));
  // "%" in the number matches only itself.
  auto rows = read_held_rows(db, "N%1");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 3u);
  // Between this till's read and its deletes, another till takes line b.
  tdb.exec("delete from guadan where sptm11='2'");
  TakenRows taken = take_held_rows(db, *rows);
  EXPECT_EQ(taken.status, TakenRows::Status::Taken);
  ASSERT_EQ(taken.rows.size(), 2u);
  EXPECT_EQ(taken.rows[0].line.name, "a");
  EXPECT_EQ(taken.rows[1].line.name, "c");
  // A second attempt on the same rows takes nothing.
  EXPECT_TRUE(take_held_rows(db, *rows).rows.empty());
  EXPECT_EQ(tdb.scalar("select spmc11 from guadan"), "z");
  EXPECT_EQ(take_held_rows(nullptr, *rows).status, TakenRows::Status::Failed);
  EXPECT_FALSE(read_held_rows(nullptr, "N21"));
}

TEST_F(HeldOrdersTest, WithoutAConnectionTheListKeepsWhatItShowedAndNothingIsRestored) {
  open();
  fill({line("6901", "可乐", "3", "1", "1")});
  TillProbe::hold_cart(*window);
  show_panel(true);
  ASSERT_EQ(held_list()->topLevelItemCount(), 1);
  store_db.replace(nullptr);
  restore(0);
  EXPECT_EQ(window->sale().line_count(), 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "无法查询挂单，请稍后重试：数据库未连接");
  show_panel(true);
  // Not an empty list, which would read as "nothing held".
  EXPECT_EQ(held_list()->topLevelItemCount(), 1);
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].text, "无法查询挂单，请稍后重试：数据库未连接");
  EXPECT_EQ(held_count(), "1");
}

// Taking back whose answer is lost on the way: the till finds out whether
// its delete was committed, and every held line ends either still held or
// in its cart, once.
TEST_F(HeldOrdersTest, ATakingWhoseAnswerIsLostEndsEitherHeldOrInTheCart) {
  struct Case {
    const char* what;
    DbCommitFault fault;
    bool committed;
  };
  const Case cases[] = {
      {"the delete committed, its answer lost", DbCommitFault::LoseCommitAnswer, true},
      {"the link gone before the commit", DbCommitFault::BreakBeforeCommit, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tdb.exec("delete from guadan");
    boxes.shown.clear();
    open();
    fill({line("6901", "可乐", "3", "1", "2"), line("6902", "雪碧", "4", "1", "1")});
    TillProbe::hold_cart(*window);
    show_panel(true);
    store_db.get()->set_next_commit_fault(c.fault);
    restore(0);
    EXPECT_EQ(window->sale().line_count(), c.committed ? 2 : 0);
    EXPECT_EQ(held_count(), c.committed ? "0" : "2");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find(c.committed ? "本机取回了2行商品" : "本机没有取回任何商品"),
              std::string::npos)
        << boxes.shown[0].text;
    delete window.data();
  }
}

// The keep-alive's renewal opened its connection just before the till's
// store connection last opened again, and finds out a taking back whose
// answer was lost: the link died with the taking's delete and COMMIT on
// their way, the rows locked on the server. Found out on the renewal's
// connection, older than the lost one, and once the network is back, every
// held line is either still held or taken, once. Taken for ended at once,
// the taking was found not done, and its delete then came through: the
// lines were in neither.
TEST_F(HeldOrdersTest, ATakingFoundOutOnAConnectionOlderThanItsLostLinkLosesNoLine) {
  const DbHandle renewal = tdb.connect_store();
  TcpForwarder link(test_db_address(), 3306);
  ASSERT_NE(link.port(), 0u);
  const DbHandle till = db_connect(link.host(), "root", "", tdb.store_name(), link.port());
  ASSERT_TRUE(till);
  ASSERT_LT(renewal->server_id(), till->server_id());
  const std::vector<CartLine> lines{line("6901", "可乐", "3", "1", "2"),
                                    line("6902", "雪碧", "4", "1", "1")};
  ASSERT_TRUE(write_held_order(till, lines, "N1", "t1"));
  const std::optional<std::vector<HeldRow>> rows = read_held_rows(till, "N1");
  ASSERT_TRUE(rows && rows->size() == 2u);
  std::vector<std::string> trips;
  stop_before_next_commit(link, *till, trips);
  const DbTimeLimit limit(kDbSaleLimits);
  const TakenRows taken = take_held_rows(till, *rows);
  ASSERT_EQ(taken.status, TakenRows::Status::Unknown);

  const TakenRows settled = settle_taken_rows(renewal, taken);
  link.resume_forwarding();
  EXPECT_TRUE(wait_until_not_listed(renewal, taken.sent_on.id));
  const std::size_t held =
      std::stoul(tdb.scalar("select count(*) from guadan where danhao11='N1'"));
  const std::size_t in_cart = settled.status == TakenRows::Status::Taken ? settled.rows.size() : 0;
  EXPECT_EQ(held + in_cart, 2u) << held << " held, " << in_cart << " taken";
}

// The answer lost and the server not reachable to find out: the cashier is
// told so, and the till finds out before it lists or takes back again.
TEST_F(HeldOrdersTest, ATakingNotFoundOutIsFoundOutBeforeTheNextListing) {
  connect_till_whose_account_goes();
  boxes.shown.clear();
  open();
  fill({line("6901", "可乐", "3", "1", "2"), line("6902", "雪碧", "4", "1", "1")});
  TillProbe::hold_cart(*window);
  show_panel(true);
  store_db.get()->set_next_commit_fault(DbCommitFault::LoseCommitAnswer);
  restore(0);
  EXPECT_EQ(window->sale().line_count(), 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.find("无法确认商品是否已经取回"), std::string::npos);
  // Still not reachable: told again, nothing listed as if taken.
  show_panel(true);
  EXPECT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(window->sale().line_count(), 0);
  show_panel(false);
  // Back: found out (it was committed), the lines go into the cart once.
  tdb.bring_back_the_account_that_went();
  show_panel(true);
  EXPECT_EQ(window->sale().line_count(), 2);
  EXPECT_NE(boxes.last_text().find("本机取回了2行商品"), std::string::npos) << boxes.last_text();
  EXPECT_EQ(held_list()->topLevelItemCount(), 0);
  EXPECT_EQ(held_count(), "0");
}

// On a link that died, holding and taking back wait as a sale does: the
// notice comes up, the window is served all along, and the cashier is told
// within twenty seconds; no held line is lost or doubled.
TEST_F(HeldOrdersTest, HoldingAndTakingBackOnADeadLinkWaitAsASaleDoes) {
  TcpForwarder link(test_db_address(), 3306);
  ASSERT_NE(link.port(), 0u);
  store_db.replace(db_connect(link.host(), "root", "", tdb.store_name(), link.port()));
  open();
  std::vector<CartLine> lines;
  for (int i = 0; i < 10; ++i)
    lines.push_back(line("690" + std::to_string(i), "商品" + std::to_string(i), "3", "1", "1"));
  fill(lines);
  TillProbe::hold_cart(*window);
  ASSERT_EQ(held_count(), "10");
  show_panel(true);


  // Another till holds a row a moment, so that the link dies while the
  // taking waits on the server.
  const DbHandle other_till = tdb.connect_store();
  ASSERT_TRUE(db_execute(other_till, "start transaction"));
  ASSERT_TRUE(db_query(other_till, "select * from guadan where sptm11='6905' for update"));
  QTimer::singleShot(300, [&] { link.stop_forwarding(); });
  QTimer::singleShot(800, [&] { db_execute(other_till, "rollback"); });
  const int notices = tsv.please_wait.shows;
  boxes.shown.clear();
  WindowGaps gaps = window_gaps_during([&] { restore(0); });
  EXPECT_LE(gaps.took_ms, 20000);
  EXPECT_LE(gaps.longest_ms, 5000);
  EXPECT_GT(tsv.please_wait.shows, notices);
  EXPECT_EQ(boxes.shown.size(), 1u);

  fill({line("7001", "果汁", "6", "1", "1")});
  const int in_cart = window->sale().line_count();
  boxes.shown.clear();
  gaps = window_gaps_during([&] { TillProbe::hold_cart(*window); });
  EXPECT_LE(gaps.took_ms, 20000);
  EXPECT_LE(gaps.longest_ms, 5000);
  EXPECT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(window->sale().line_count(), in_cart);

  // Back: every held line is either still held or in the cart, once.
  link.resume_forwarding();
  show_panel(false);
  show_panel(true);
  const int held = std::stoi(held_count());
  EXPECT_EQ(held + window->sale().line_count() - 1, 10) << held;
  if (held_list()->topLevelItemCount() > 0) restore(0);
  EXPECT_EQ(held_count(), "0");
  EXPECT_EQ(window->sale().line_count(), 11);
}

TEST_F(HeldOrdersTest, AHoldSentAgainIsStoredOnce) {
  const std::vector<CartLine> lines = {line("1", "a", "1", "1", "1"), line("2", "b", "1", "1", "1")};
  struct Case {
    const char* what;
    DbCommitFault first_send;
  };
  const Case cases[] = {
      {"sent twice", DbCommitFault::None},
      {"sent again after its commit answer was lost", DbCommitFault::LoseCommitAnswer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tdb.exec("delete from guadan");
    const DbHandle first = tdb.connect_store();
    first->set_next_commit_fault(c.first_send);
    EXPECT_EQ(write_held_order(first, lines, "N1", "t1").status,
              HoldOutcome::Status::Stored);
    EXPECT_EQ(write_held_order(tdb.connect_store(), lines, "N1", "t1").status,
              HoldOutcome::Status::AlreadyStored);
    EXPECT_EQ(held_count(), "2");
  }
  // Held again later (restored meanwhile elsewhere, say): a hold of its own.
  EXPECT_EQ(write_held_order(store_db.get(), lines, "N1", "t2").status,
            HoldOutcome::Status::Stored);
  EXPECT_EQ(held_count(), "4");
}

TEST_F(HeldOrdersTest, AHoldWhoseOutcomeIsUnknownIsStoredOnceWhenPressedAgain) {
  connect_till_whose_account_goes();
  boxes.shown.clear();
  open();
  fill({line("6901", "可乐", "3", "1", "2"), line("6902", "雪碧", "4", "1", "1")});
  const std::string number = window->sale().order_number();
  store_db.get()->set_next_commit_fault(DbCommitFault::LoseCommitAnswer);
  hold_from_menu();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.find("无法确认是否已保存"), std::string::npos);
  EXPECT_EQ(window->sale().line_count(), 2);
  EXPECT_EQ(held_count(), "2");  // stored after all
  // Later, a minute on, with the connection back: pressed again, stored once.
  clock.set({2016, 9, 1, 8, 6, 0});
  store_db.replace(tdb.connect_store());
  hold_from_menu();
  EXPECT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(window->sale().line_count(), 0);
  EXPECT_NE(window->sale().order_number(), number);
  EXPECT_EQ(held_count(), "2");
}

}  // namespace
}  // namespace kasvel
