/*
 * Tests how goods get into the cart at the till. The pure helpers are checked first: the cart line
 * built for a goods row, and the merging of repeated lines. Then, through the cashier fixture's
 * window, it covers scanning, return mode, shared-barcode choices, pinyin and keyword modes,
 * failed lookups, pattern and quote characters in codes, and members whose class discount prices
 * later scans. Fixture tests insert rows with tdb.exec, open the window, drive widgets found by
 * object name and read the cart back through sale() and cart_cell columns. opener.on_open scripts
 * what happens inside each modal window the till opens, while boxes, toast and tsv record the
 * message boxes and notices shown.
 */
#include "barcode_choice_window.h"
#include "till_probe.h"
#include "cashier_fixture.h"
#include "item_entry.h"
#include "keyword_search_window.h"
#include "tcp_forwarder.h"
#include "sql_quote.h"
#include "text_box.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace kasvel {
namespace {

using namespace test;

// Every flag is on and the barcode, member price (2.5), purchase price and stock are fixed, so
// each case below changes only what it names; the id and name come through as the line's goods id
// and name.
GoodsRow goods(const char* id, const char* name, const char* price = "3") {
  GoodsRow g;
  g.id = id;
  g.barcode = "690";
  g.name = name;
  g.sale_price = price;
  g.member_price = "2.5";
  g.purchase_price = "2";
  g.stock = "10";
  g.category = "饮料";
  g.status = "启用";
  g.earns_points = "启用";
  g.discount = "启用";
  return g;
}

// One case per way in: the same goods row gives a different line depending on the way it entered
// and on the context passed in.
TEST(ItemEntryLines, PricingDependsOnTheWayIn) {
  // The context used as the member's: first field true, second "0.9", which reappears as the
  // factor when the discount flag is on.
  EntryContext member{true, "0.9", false, 1};
  GoodsRow g = goods("7", "可乐", "3.5");
  struct Case {
    EntryWay way;
    EntryContext context;
    const char* discount_flag;
    const char* earns;
    CartLine expected;
  };
  // Worked through: Direct with the member and discount on gives base 2.5 (the member price) with
  // factor 0.9. With discount off it gives 2.5 with factor 1. Choice, with the same member, gives
  // the sale price 3.5 with factor 1. Keyword also leaves the category empty. An empty or disabled
  // earns flag puts "0" in the eleventh column.
  const Case cases[] = {
      {EntryWay::Direct, member, "启用", "启用",
       {"690", "可乐", "2.5", "0.9", "1", "", "", "7", "10", "2", "4", "饮料"}},
      {EntryWay::Direct, member, "禁用", "", 
       {"690", "可乐", "2.5", "1", "1", "", "", "7", "10", "2", "0", "饮料"}},
      {EntryWay::Direct, EntryContext{false, "0.9", true, 1}, "", "启用",
       {"690", "可乐", "3.5", "1", "0", "", "", "7", "10", "2", "4", "饮料"}},
      {EntryWay::Choice, member, "启用", "启用",
       {"690", "可乐", "3.5", "1", "1", "", "", "7", "10", "2", "4", "饮料"}},
      {EntryWay::Keyword, member, "启用", "禁用",
       {"690", "可乐", "3.5", "1", "1", "", "", "7", "10", "2", "0", ""}},
  };
  // The row is copied per case and only the two flags are overwritten, so no case sees another's
  // flags.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.way));
    GoodsRow row = g;
    row.discount = c.discount_flag;
    row.earns_points = c.earns;
    EXPECT_EQ(cart_line_for(row, c.way, c.context), c.expected);
  }
}

// Each case gives the quantities left after merging; a later line of the same goods id folds into
// the earlier one.
TEST(ItemEntryLines, MergeKeepsTheEarlierLineOfTheSameGoods) {
  // Only goods id, name and quantity are set; every other field stays value-initialised.
  auto line = [](const char* id, const char* name, const char* quantity) {
    CartLine r{};
    r.goods_id = id;
    r.name = name;
    r.quantity = quantity;
    return r;
  };
  struct Case {
    std::vector<CartLine> rows;
    bool return_mode;
    std::vector<std::string> quantities;
  };
  // The merged line takes one step from the earlier line's whole part and ignores the later line's
  // quantity: 2 and 1 give 3, 2.7 and 5 also give 3. In return mode the step is down, so -1 and 0
  // give -2. Out of return mode -2 and 1 give -1. A lone line of 0 becomes 1, or -1 in return
  // mode.
  const Case cases[] = {
      {{line("1", "可乐", "2"), line("1", "可乐", "1")}, false, {"3"}},
      {{line("1", "可乐", "2.7"), line("1", "可乐", "5")}, false, {"3"}},  // whole part + 1
      {{line("1", "可乐", "-1"), line("1", "可乐", "0")}, true, {"-2"}},
      {{line("1", "可乐", "-2"), line("1", "可乐", "1")}, false, {"-1"}},
      {{line("1", "可乐", "0")}, false, {"1"}},
      {{line("1", "可乐", "0")}, true, {"-1"}},
      // Different goods that share a name stay apart.
      {{line("1", "可乐", "1"), line("2", "可乐", "1")}, false, {"1", "1"}},
      // A gift line keeps its own quantity.
      {{line("1", "[赠品]可乐", "1"), line("1", "可乐", "1")}, false, {"1", "1"}},
  };
  // The rows are copied because the cases are const; merge_lines works in place.
  for (const Case& c : cases) {
    std::vector<CartLine> rows = c.rows;
    merge_lines(rows, c.return_mode);
    std::vector<std::string> quantities;
    for (auto& r : rows) quantities.push_back(r.quantity.text());
    EXPECT_EQ(quantities, c.quantities);
  }
}

// Points ratio "1" is written after the base SetUp, so every scan in these tests earns points at
// that ratio.
class ItemEntryTest : public CashierFixture {
 protected:
  void SetUp() override {
    CashierFixture::SetUp();
    ShopSettings(tdb.run_dir()).set_points_ratio("1");
  }
  // Defaults give an enabled goods row with no pinyin and a member price of 2.
  std::string add(const std::string& barcode, const std::string& name, const std::string& price,
                  const std::string& status = "启用", const std::string& pinyin = "",
                  const std::string& member_price = "2") {
    // Every value goes through sql_text, so codes with quotes or pattern characters can be stored
    // as they are. The columns not under test are set to fixed values.
    tdb.exec("insert into spzj set tm2=" + sql_text(barcode) + ",pm2=" + sql_text(name) +
             ",xsj2=" + sql_text(price) + ",hyj2=" + sql_text(member_price) +
             ",jhj2='1',jhl2='50',fl2='饮料',pym2=" + sql_text(pinyin) + ",spzt2=" +
             sql_text(status) + ",jsjf2='启用',yxdz2='启用',kcsx2='',ghs2='',kcxx2='',scq2=''," +
             "bzq2='',bz2=''");
    // The highest spzjid2 is the row just inserted only while ids grow with each insert.
    return tdb.scalar("select max(spzjid2) from spzj");
  }
  // Sets the barcode box and presses Return in it, the way a scanner ends a code.
  void scan(const std::string& code) {
    auto* box = find<TextBox>("编辑框1");
    box->set_text(code);
    QTest::keyClick(box, Qt::Key_Return);
  }
  // The Up key brings the last code entered back into the barcode box.
  void recall_last_entry() { QTest::keyClick(find<TextBox>("编辑框1"), Qt::Key_Up); }
  std::vector<std::string> column(int c) {
    std::vector<std::string> out;
    for (auto& r : window->sale().lines()) out.push_back(cart_cell(r, c));
    return out;
  }
  // Setting the index alone makes the till do nothing, as EnterInKeywordModeOnlyRecalculates
  // shows. choose_entry_mode runs the till's reaction to the choice, for example opening the
  // keyword window for index 2.
  void set_mode(int index) {
    auto* mode = find<QComboBox>("组合框1");
    mode->setCurrentIndex(index);
    TillProbe::choose_entry_mode(*window);
  }
};

TEST_F(ItemEntryTest, ScansAddMergeAndRecalculate) {
  std::string cola = add("6901", "可乐", "3.5");
  add("6902", "雪碧", "4");
  open();
  scan("6901");
  ASSERT_EQ(window->sale().line_count(), 1);
  CartLine first = window->sale().lines()[0];
  // No member is loaded, so factor 1 and price 3.5; the goods id is the row id returned by add.
  EXPECT_EQ(first, (CartLine{"6901", "可乐", "3.5", "1", "1", "3.5", "3.5", cola, "50", "1", "4", "饮料"}));
  scan("6901");
  scan("6902");
  scan("6901");
  EXPECT_EQ(column(kNameColumn), (std::vector<std::string>{"可乐", "雪碧"}));
  EXPECT_EQ(column(kQuantityColumn), (std::vector<std::string>{"3", "1"}));
  EXPECT_EQ(find<QLabel>("透明标签3")->text(), "￥14.5");
  EXPECT_EQ(find<QLabel>("透明标签2")->text(), "共计 4 件商品");
  EXPECT_EQ(find<TextBox>("编辑框1")->text(), "");
  recall_last_entry();
  EXPECT_EQ(find<TextBox>("编辑框1")->text(), "6901");
  // An unknown code adds nothing and loses nothing.
  scan("000");
  EXPECT_EQ(window->sale().line_count(), 2);
}

// With the toggle checked, each scan steps the merged line down: -1, then -2, which gives ¥-5
// after the first scan. Unchecked, the next scan steps it up again: -2 + 1 = -1.
TEST_F(ItemEntryTest, ReturnModeCountsDown) {
  add("6901", "可乐", "5");
  open();
  auto* toggle = find<QPushButton>("图形按钮7");
  toggle->setChecked(true);
  scan("6901");
  EXPECT_EQ(column(kQuantityColumn), std::vector<std::string>{"-1"});
  EXPECT_EQ(find<QLabel>("透明标签3")->text(), "￥-5");
  scan("6901");
  EXPECT_EQ(column(kQuantityColumn), std::vector<std::string>{"-2"});
  toggle->setChecked(false);
  scan("6901");
  EXPECT_EQ(column(kQuantityColumn), std::vector<std::string>{"-1"});
}

TEST_F(ItemEntryTest, GoodsNotOnSaleAreRefusedByTheScanner) {
  // Only the exact status 启用 sells: disabled, empty, and 启用 with a trailing space are each
  // refused. Each row gets its own barcode "7" + status.
  for (const char* status : {"禁用", "", "启用 "}) add(std::string("7") + status, "停售", "1", status);
  open();
  for (const char* status : {"禁用", "", "启用 "}) {
    scan(std::string("7") + status);
    EXPECT_EQ(window->sale().line_count(), 0) << status;
    EXPECT_EQ(find<TextBox>("编辑框1")->text(), "");
  }
}

// 555 has two enabled goods and one disabled; only the enabled two are offered. 556 has one
// enabled row and one disabled row, so it needs no choice.
TEST_F(ItemEntryTest, ASharedBarcodeOffersAChoice) {
  add("555", "红茶", "3");
  std::string green = add("555", "绿茶", "4");
  add("555", "旧茶", "2", "禁用");
  add("556", "单品", "6");
  add("556", "停售品", "6", "禁用");
  open();
  QStringList offered;
  // Picks the second listed row, green tea, whose subtotal column reads 4, and confirms with 按钮1.
  opener.on_open = [&](QDialog& d) {
    auto* list = d.findChild<QTreeWidget*>("超级列表框1");
    for (int i = 0; i < list->topLevelItemCount(); ++i) offered << list->topLevelItem(i)->text(1);
    EXPECT_EQ(list->topLevelItem(1)->text(kSubtotalColumn), "4");
    list->setCurrentItem(list->topLevelItem(1));
    d.findChild<QPushButton*>("按钮1")->click();
  };
  scan("555");
  EXPECT_EQ(opener.opened, std::vector<std::string>{"BarcodeChoiceWindow"});
  EXPECT_EQ(offered, (QStringList{"红茶", "绿茶"}));
  ASSERT_EQ(window->sale().line_count(), 1);
  EXPECT_EQ(window->sale().lines()[0].goods_id, green);
  EXPECT_EQ(find<QLabel>("透明标签3")->text(), "￥4");
  // One of two on offer: straight into the cart, no window.
  scan("556");
  EXPECT_EQ(opener.opened.size(), 1u);
  EXPECT_EQ(column(kNameColumn), (std::vector<std::string>{"绿茶", "单品"}));
}

// Each double click takes the current row without closing the window. Two on black tea merge into
// quantity 2 and one on green tea gives 1. After the window closes, the mode box is back at
// barcode (0).
TEST_F(ItemEntryTest, ChoiceDoubleClicksTakeSeveralAndTheWindowStays) {
  add("555", "红茶", "3");
  add("555", "绿茶", "4");
  open();
  opener.on_open = [&](QDialog& d) {
    auto* list = d.findChild<QTreeWidget*>("超级列表框1");
    list->setCurrentItem(list->topLevelItem(0));
    emit list->itemDoubleClicked(list->topLevelItem(0), 0);
    emit list->itemDoubleClicked(list->topLevelItem(0), 0);
    list->setCurrentItem(list->topLevelItem(1));
    emit list->itemDoubleClicked(list->topLevelItem(1), 0);
    EXPECT_TRUE(d.isVisible());
    d.reject();
  };
  scan("555");
  EXPECT_EQ(column(kQuantityColumn), (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(find<QComboBox>("组合框1")->currentIndex(), 0);
}

// Sixty more lines push the first line out of the cart's view. Taking black tea again merges into
// that line, and the cart must bring it back into view.
TEST_F(ItemEntryTest, GoodsTakenInAChoiceWindowKeepTheLineTheyWentIntoInView) {
  add("555", "红茶", "3");
  add("555", "绿茶", "4");
  for (int i = 0; i < 60; ++i) add("8" + std::to_string(i), "零食" + std::to_string(i), "1");
  open();
  window->show();
  // The choice opens on its first goods, the black tea, and takes it.
  opener.on_open = [&](QDialog& d) { dynamic_cast<BarcodeChoiceWindow&>(d).take_choice_line(); };
  scan("555");
  for (int i = 0; i < 60; ++i) scan("8" + std::to_string(i));
  // processEvents first, so pending layout and scrolling are done before row 0's rectangle is
  // checked against the viewport.
  const auto in_view = [&](int row) {
    QCoreApplication::processEvents();
    const QRect line = cart()->visualRect(cart()->model()->index(row, 0));
    return cart()->viewport()->rect().intersects(line);
  };
  ASSERT_FALSE(in_view(0));
  // The tea goes into the first line, which stays in view once the window
  // has closed.
  scan("555");
  EXPECT_EQ(column(kQuantityColumn).front(), "2");
  EXPECT_TRUE(in_view(0));
}

// Two goods share the pinyin code KKKL; the one added first is taken.
TEST_F(ItemEntryTest, PinyinCodeTakesTheFirstRow) {
  add("1", "可口可乐", "3", "启用", "KKKL");
  add("2", "可口可乐大", "5", "启用", "KKKL");
  open();
  set_mode(1);
  scan("KKKL");
  EXPECT_EQ(column(kNameColumn), std::vector<std::string>{"可口可乐"});
  // Choosing a code mode turns what is in the box into capitals.
  find<TextBox>("编辑框1")->set_text("kkkl");
  // Choosing a code mode again uppercases whatever the box holds.
  set_mode(1);
  EXPECT_EQ(find<TextBox>("编辑框1")->text(), "KKKL");
}

// The search lists disabled goods as well, so "可乐" finds two. The gold member at 0.8 is loaded
// first to show that a keyword line still takes the sale price 4 with factor 1 and no category.
TEST_F(ItemEntryTest, KeywordSearchListsEveryStatusAndCarriesSalePrice) {
  add("1", "可口可乐", "3", "禁用");
  add("2", "百事可乐", "4");
  add("3", "雪碧", "4");
  open();
  tdb.exec("insert into xzhy set hykh6='M1',hyfl6='金卡',hyxm6='张三',ye6='100',jf6='5'");
  tdb.exec("insert into hyfl set flmc5='金卡',hyzk5='0.8'");
  find<TextBox>("编辑框3")->set_text("M1");
  window->show_member_on_cashier();
  int listed = 0;
  opener.on_open = [&](QDialog& d) {
    d.findChild<TextBox*>("编辑框1")->set_text("可乐");
    d.findChild<QPushButton*>("图形按钮1")->click();
    auto* list = d.findChild<QTreeWidget*>("超级列表框1");
    listed = list->topLevelItemCount();
    list->setCurrentItem(list->topLevelItem(1));
    emit list->itemDoubleClicked(list->topLevelItem(1), 0);
    d.findChild<TextBox*>("编辑框1")->set_text("");
    d.findChild<QPushButton*>("按钮1")->click();
    // An empty search word lists all three goods.
    EXPECT_EQ(list->topLevelItemCount(), 3);  // an empty word lists everything
    d.reject();
  };
  set_mode(2);
  EXPECT_EQ(opener.opened, std::vector<std::string>{"KeywordSearchWindow"});
  EXPECT_EQ(listed, 2);
  ASSERT_EQ(window->sale().line_count(), 1);
  CartLine line = window->sale().lines()[0];
  EXPECT_EQ(line.base_price.text(), "4");
  EXPECT_EQ(line.factor.text(), "1");
  EXPECT_EQ(line.category, "");
  EXPECT_EQ(find<QComboBox>("组合框1")->currentIndex(), 0);
}

TEST_F(ItemEntryTest, KeywordSearchShowsThePleaseWaitNoticeAtOnce) {
  add("2", "百事可乐", "4");
  open();
  // With a 250 ms delay set, the search must still count one show of the notice.
  tsv.please_wait.delay = 250;  // a quick search is no reason to wait for it
  opener.on_open = [&](QDialog& d) {
    d.findChild<TextBox*>("编辑框1")->set_text("可乐");
    d.findChild<QPushButton*>("按钮1")->click();
    d.reject();
  };
  set_mode(2);
  EXPECT_EQ(tsv.please_wait.shows, 1);
}

// A keyword search the database did not answer is not "no such goods": the
// cashier is told, and the word typed and the goods listed before stay.
TEST_F(ItemEntryTest, AKeywordSearchTheDatabaseDidNotAnswerKeepsTheListAndTheWord) {
  add("1", "可口可乐", "3");
  add("2", "百事可乐", "4");
  // Opened before the cases, so the server-gone case can read this connection's own error text for
  // the expected message.
  const DbHandle gone = connection_whose_server_is_gone(tdb.store_name());
  ASSERT_TRUE(gone);
  struct Case {
    const char* what;
    DbHandle connection;
    std::function<std::string()> why;
  };
  const Case kCases[] = {
      {"server gone", gone, [&] { return db_failure_text(db_last_error(gone)); }},
      {"no connection", nullptr, [] { return std::string("数据库未连接"); }},
  };
  const auto names = [](const QTreeWidget& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
      out.push_back(list.topLevelItem(i)->text(1).toStdString());
    return out;
  };
  open();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a working lookup connection, so the first search lists both colas; the
    // failing one is swapped in only for the second search.
    lookup_db.replace(tdb.connect_store());
    boxes.shown.clear();
    std::vector<std::string> before;
    std::vector<std::string> after;
    QString word;
    QString chosen;
    opener.on_open = [&](QDialog& d) {
      auto* keyword = d.findChild<TextBox*>("编辑框1");
      auto* list = d.findChild<QTreeWidget*>("超级列表框1");
      keyword->set_text("可乐");
      d.findChild<QPushButton*>("图形按钮1")->click();
      before = names(*list);
      lookup_db.replace(c.connection);
      keyword->set_text("雪碧");
      d.findChild<QPushButton*>("按钮1")->click();
      after = names(*list);
      word = keyword->text();
      // The word stays in its box and is selected, so the cashier can retype over it.
      chosen = keyword->selectedText();
      // The goods still listed are the goods taken.
      list->setCurrentItem(list->topLevelItem(1));
      emit list->itemDoubleClicked(list->topLevelItem(1), 0);
      d.reject();
    };
    set_mode(2);
    EXPECT_EQ(before, (std::vector<std::string>{"可口可乐", "百事可乐"}));
    EXPECT_EQ(after, before);
    EXPECT_EQ(word, "雪碧");
    EXPECT_EQ(chosen, "雪碧");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "无法查询商品，请稍后重试：" + c.why());
    EXPECT_EQ(boxes.shown[0].title, kNoticeTitle);
    EXPECT_EQ(boxes.shown[0].icon, Icon::Warning);
    // The row double-clicked after the failed search is still 百事可乐, so the rows kept in the list
    // still stand for their goods.
    EXPECT_EQ(column(kNameColumn), std::vector<std::string>{"百事可乐"});
  }
}

// Enter in the word box searches once, answered or not: a failed search
// tells its failure once, not again as soon as its box is closed.
TEST_F(ItemEntryTest, EnterInTheKeywordBoxSearchesOnce) {
  add("2", "百事可乐", "4");
  open();
  struct Case {
    const char* what;
    DbHandle connection;
    std::size_t boxes;
  };
  // An answered search lists one goods and shows no box; an unanswered one lists none and shows
  // one box. In both cases the notice is shown exactly once more.
  const Case kCases[] = {{"answered", tdb.connect_store(), 0},
                         {"not answered", connection_whose_server_is_gone(tdb.store_name()), 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    lookup_db.replace(c.connection);
    boxes.shown.clear();
    const int notices = tsv.please_wait.shows;
    int listed = -1;
    opener.on_open = [&](QDialog& d) {
      auto* keyword = d.findChild<TextBox*>("编辑框1");
      keyword->set_text("可乐");
      QTest::keyClick(keyword, Qt::Key_Return);
      listed = d.findChild<QTreeWidget*>("超级列表框1")->topLevelItemCount();
      d.reject();
    };
    set_mode(2);
    EXPECT_EQ(tsv.please_wait.shows - notices, 1);
    EXPECT_EQ(boxes.shown.size(), c.boxes);
    EXPECT_EQ(listed, c.boxes == 0 ? 1 : 0);
  }
}

// A goods row with an empty code exists. Even so, an empty Enter in barcode or pinyin mode adds
// nothing and keeps 6901 as the last entry.
TEST_F(ItemEntryTest, AnEmptyEntryInTheCodeModesSellsNothing) {
  // Goods whose code is empty, and a scanner sending a stray Enter.
  add("", "散装", "3", "启用", "");
  add("6901", "可乐", "3");
  open();
  scan("6901");
  struct Case {
    const char* mode;
    int index;
  };
  const Case kCases[] = {{"barcode", 0}, {"pinyin", 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mode);
    find<QComboBox>("组合框1")->setCurrentIndex(c.index);
    scan("");
    EXPECT_EQ(column(kNameColumn), std::vector<std::string>{"可乐"});
    recall_last_entry();
    EXPECT_EQ(find<TextBox>("编辑框1")->text(), "6901");
  }
}

// The till goes by the mode an entry of the mode box carries, whatever the
// entry's caption reads.
TEST_F(ItemEntryTest, TheEntryModeIsTheOneChosenWhateverItsCaptionReads) {
  add("6901", "可乐", "3", "启用", "KL");
  add("6902", "雪碧", "3", "启用", "XB");
  open();
  auto* mode = find<QComboBox>("组合框1");
  // Every caption is renamed, so the modes can only be told apart by index.
  for (int i = 0; i < mode->count(); ++i) mode->setItemText(i, QString("方式%1").arg(i + 1));
  struct Case {
    const char* mode;
    int index;
    const char* code;
    std::vector<std::string> names;
  };
  const Case kCases[] = {{"barcode", 0, "6901", {"可乐"}}, {"pinyin", 1, "XB", {"可乐", "雪碧"}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mode);
    set_mode(c.index);
    scan(c.code);
    EXPECT_EQ(column(kNameColumn), c.names);
  }
  set_mode(2);
  EXPECT_EQ(opener.opened, std::vector<std::string>{"KeywordSearchWindow"});
}

TEST_F(ItemEntryTest, EnterInKeywordModeOnlyRecalculates) {
  add("6901", "可乐", "3");
  open();
  // The index is set without choose_entry_mode, so Enter only clears the box: no line is added and
  // no window opens.
  find<QComboBox>("组合框1")->setCurrentIndex(2);
  scan("6901");
  EXPECT_EQ(window->sale().line_count(), 0);
  EXPECT_EQ(find<TextBox>("编辑框1")->text(), "");
  EXPECT_TRUE(opener.opened.empty());
}

TEST_F(ItemEntryTest, UpRecallsTheLastEntryAndDownEmptiesTheBox) {
  open();
  // Even an unknown code is kept as the last entry. Up selects it, so typing replaces it.
  scan("nothing-here");
  auto* box = find<TextBox>("编辑框1");
  QTest::keyClick(box, Qt::Key_Up);
  EXPECT_EQ(box->text(), "nothing-here");
  EXPECT_EQ(box->selectedText(), "nothing-here");
  QTest::keyClick(box, Qt::Key_Down);
  EXPECT_EQ(box->text(), "");
}

TEST_F(ItemEntryTest, HostileCodesFindOnlyTheirOwnRow) {
  // The set holds LIKE wildcards, a quote, a trailing backslash, a multi-byte character before a
  // quote, and codes that "AXB" and "12" would match as patterns.
  const char* codes[] = {"%", "_", "a'b", "x\\", "縗'", "1%", "A_B"};
  for (const char* c : codes) add(c, std::string("goods ") + c, "1");
  add("AXB", "other", "1");
  add("12", "twelve", "1");
  open();
  for (const char* c : codes) {
    SCOPED_TRACE(c);
    window->start_new_sale();
    scan(c);
    EXPECT_EQ(column(kNameColumn), std::vector<std::string>{std::string("goods ") + c});
  }
  window->start_new_sale();
  // Quote-breaking text adds nothing. The table still has 9 rows, the 7 codes plus AXB and 12.
  scan("' or '1'='1");
  EXPECT_EQ(window->sale().line_count(), 0);
  EXPECT_EQ(tdb.scalar("select count(*) from spzj"), "9");
}

class MemberAtTillTest : public ItemEntryTest {
 protected:
  // Each member gets balance 88.5 and points 12, which the labels are checked against.
  void member(const char* card, const char* cls, const char* name) {
    tdb.exec(std::string("insert into xzhy set hykh6=") + sql_text(card) + ",hyfl6=" + sql_text(cls) +
             ",hyxm6=" + sql_text(name) + ",hydh6='138',ye6='88.5',jf6='12',hysr6='',lxdz6=''");
  }
  void load(const char* card) {
    find<TextBox>("编辑框3")->set_text(card);
    window->show_member_on_cashier();
  }
  QString label(const char* name) { return find<QLabel>(name)->text(); }
};

TEST_F(MemberAtTillTest, AMemberPricesLaterScans) {
  tdb.exec("insert into hyfl set flmc5='银卡',hyzk5='0.9'");
  member("M1", "银卡", "李四");
  std::string cola = add("6901", "可乐", "3", "启用", "", "2.5");
  tdb.exec("insert into spzj set tm2='6902',pm2='特价',xsj2='5',hyj2='4',jhl2='1',spzt2='启用',"
           "jsjf2='启用',yxdz2='禁用'");
  open();
  scan("6901");  // before the member: sale price
  load("M1");
  EXPECT_EQ(label("透明标签5"), "李四");
  EXPECT_EQ(label("透明标签7"), "银卡");
  EXPECT_EQ(label("透明标签8"), "88.5");
  EXPECT_EQ(label("透明标签10"), "12");
  EXPECT_EQ(window->sale().member_id(), tdb.scalar("select xzhyid6 from xzhy"));
  EXPECT_EQ(window->sale().member_discount(), "0.9");
  EXPECT_TRUE(window->sale().member_loaded());
  scan("6902");
  auto rows = window->sale().lines();
  EXPECT_EQ(rows[0].base_price.text(), "3");  // not re-priced
  EXPECT_EQ(rows[1].base_price.text(), "4");
  EXPECT_EQ(rows[1].factor.text(), "1");     // no discount on these goods
  window->start_new_sale();
  scan("6901");
  EXPECT_EQ(window->sale().lines()[0].price.text(), "2.25");
  EXPECT_EQ(window->sale().lines()[0].goods_id, cola);
}

TEST_F(MemberAtTillTest, UnknownCardsAndClassesAndTheReset) {
  tdb.exec("insert into hyfl set flmc5='银卡',hyzk5='0.9'");
  member("M1", "银卡", "李四");
  member("M2", "无此类", "王五");
  open();
  load("M1");
  // An unknown card leaves the member loaded before in place, discount included.
  load("nobody");
  EXPECT_EQ(label("透明标签5"), "李四");  // the earlier member stays
  EXPECT_EQ(window->sale().member_discount(), "0.9");
  load("M2");
  EXPECT_EQ(label("透明标签5"), "王五");
  // M2's class has no hyfl row, so the discount falls back to 1.
  EXPECT_EQ(window->sale().member_discount(), "1");  // no class row: no discount
  find<QPushButton>("图形按钮13")->click();
  EXPECT_EQ(find<TextBox>("编辑框3")->text(), "");
  EXPECT_EQ(label("透明标签7"), "普通客户");
  EXPECT_EQ(label("透明标签5"), "姓名");
  EXPECT_EQ(label("透明标签8"), "0");
  EXPECT_EQ(label("透明标签10"), "0");
  EXPECT_EQ(window->sale().member_id(), "");
  EXPECT_EQ(window->sale().member_discount(), "1");
  EXPECT_FALSE(window->sale().member_loaded());
  // Pattern characters in a card number match only themselves.
  load("M%");
  EXPECT_EQ(label("透明标签7"), "普通客户");
}

// Nobody is no member of any class: the till does not look up a class named
// like the text it shows for nobody. A member filed under a class of that
// name is a member like any other, whatever the labels show.
TEST_F(MemberAtTillTest, TheOrdinaryCustomerHasNoClassToLookUp) {
  // A class named like the ordinary customer's label, at 0.5, applies only to members filed under
  // it.
  tdb.exec("insert into hyfl set flmc5='普通客户',hyzk5='0.5'");
  member("M3", "普通客户", "赵六");
  open();
  load("nobody");
  EXPECT_FALSE(window->sale().member().has_value());
  EXPECT_EQ(window->sale().member_discount(), "1");
  load("M3");
  EXPECT_EQ(label("透明标签5"), "赵六");
  EXPECT_TRUE(window->sale().member_loaded());
  EXPECT_EQ(window->sale().member_discount(), "0.5");
  // Relabelling 透明标签7 does not change the sale's state; the reset still unloads the member.
  find<QLabel>("透明标签7")->setText("金卡");
  find<QPushButton>("图形按钮13")->click();
  EXPECT_FALSE(window->sale().member_loaded());
}

TEST_F(MemberAtTillTest, TheMemberHandedOverStaysTheMemberOfTheSale) {
  tdb.exec("insert into hyfl set flmc5='银卡',hyzk5='0.9'");
  member("M1", "金卡", "甲");
  // Two rows share card M1, so only the row id handed over can tell them apart.
  member("M1", "银卡", "乙");  // the same card number
  const std::string second = tdb.scalar("select xzhyid6 from xzhy where hyxm6='乙'");
  open();
  window->hand_over_member("M1", second);
  EXPECT_EQ(label("透明标签5"), "乙");
  EXPECT_EQ(window->sale().member_id(), second);
  EXPECT_EQ(window->sale().member_discount(), "0.9");
  // F5 and the refresh after a card payment reload the same member.
  window->show_member_on_cashier();
  EXPECT_EQ(label("透明标签5"), "乙");
  EXPECT_EQ(window->sale().member_id(), second);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MemberAtTillTest, ACardOfSeveralMembersPicksNoneOfThem) {
  member("M1", "金卡", "甲");
  member("M1", "金卡", "乙");
  member("m2", "金卡", "丙");
  open();
  // The card number matches regardless of letter case: "M2" finds the "m2" row.
  load("M2");  // letters match in either case
  EXPECT_EQ(label("透明标签5"), "丙");
  load("M1");
  // Neither of the two becomes the member of the sale, and the cashier is told.
  EXPECT_EQ(find<TextBox>("编辑框3")->text(), "");
  EXPECT_EQ(window->sale().member_id(), "");
  EXPECT_EQ(label("透明标签7"), "普通客户");
  EXPECT_EQ(label("透明标签5"), "姓名");
  EXPECT_FALSE(window->sale().member_loaded());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.last_text(), "卡号[M1]属于多位会员，请按F2打开会员管理，用手机号或身份证号查找本单会员！");
  // Handed over with no row id, the card alone decides as well.
  window->hand_over_member("M1", "");
  EXPECT_FALSE(window->sale().member_loaded());
  EXPECT_EQ(boxes.shown.size(), 2u);
}

TEST_F(MemberAtTillTest, TheCardBoxHandsTheFocusOn) {
  open();
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  // Focusing the card box passes the focus straight to the barcode box.
  find<TextBox>("编辑框3")->setFocus();
  EXPECT_EQ(QApplication::focusWidget(), find<TextBox>("编辑框1"));
  // Typing into the cart goes to the barcode box, first character included.
  cart()->setFocus();
  QTest::keyClicks(cart(), "69");
  EXPECT_EQ(find<TextBox>("编辑框1")->text(), "69");
}

}  // namespace
}  // namespace kasvel
