// The cross-border panel on the test shop database, its pictures served by
// a loopback HTTP server that counts requests: pages of tiles, searches and
// categories, picking and scanning goods into the cart, the cart's menu,
// its line and fee windows and the settle area.

#include "crossborder_line_window.h"
#include "crossborder_panel.h"
#include "file_http_server.h"
#include "numbers.h"
#include "online_window_names.h"
#include "other_fee_window.h"
#include "shop_settings.h"
#include "sql_quote.h"
#include "tcp_forwarder.h"
#include "test_database.h"
#include "test_services.h"
#include "text_box.h"
#include "texts.h"
#include "toast_window.h"

#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

namespace kasvel::test {
namespace {

using namespace std::chrono_literals;

QByteArray png_of(QColor colour) {
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Goods n gets a colour of its own, so a tile's picture tells whose it is.
QColor colour_of(int n) { return QColor::fromHsv((n * 37) % 360, 255, 200); }

class CrossBorderPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The panel's picture addresses start from the shop web address, which here is the loopback
    // server's root. The test without a web address overwrites it after this point and still sees
    // no requests, so the value is read when goods are listed.
    ShopSettings(tdb.run_dir()).set_shop_web_address(web.url("").toStdString());
    host.resize(1200, 800);
    // Kept as a plain pointer. drawn_after spies on it, and every lookup by object name searches
    // beneath it.
    panel = new CrossBorderPanel(tsv.services, host);
    // The till hands over its menu for the panel's list; the panel puts its
    // own entries in.
    panel->take_list_menu(*new QMenu(&host));
    host.show();
  }

  // A goods row with a picture served at /img/<n>.png; its goods id.
  int add_goods(const std::string& name, const std::string& on_sale = "1",
                const std::string& category = "1", double price = 10) {
    // The returned n is used as the goods id. This relies on a fresh table numbering its rows 1,
    // 2, 3… in insert order; the tiles' ids "1", "2", … in the tests bear this out.
    const int n = ++m_goods;
    const std::string picture = "img/" + std::to_string(n) + ".png";
    // Every value goes through sql_text. The price is first formatted by number_text, so 5.5 is
    // stored as given and shows as "5.5" in the cart.
    tdb.exec("insert into " + tdb.shop_name() + ".ecs_goods set goods_name=" + sql_text(name) +
             ", goods_sn=" + sql_text("SN" + std::to_string(n)) +
             ", shop_price=" + sql_text(number_text(price)) + ", goods_img=" + sql_text(picture) +
             ", cat_id=" + sql_text(category) + ", is_on_sale=" + sql_text(on_sale));
    // The picture is registered under the same path stored in goods_img. It gets goods n's colour
    // so tile_pictures can map a shown picture back to n.
    web.files["/" + QString::fromStdString(picture)].body = png_of(colour_of(n));
    return n;
  }
  void add_category(int id, const std::string& name) {
    tdb.exec("insert into " + tdb.shop_name() + ".ecs_category set cat_id=" + std::to_string(id) +
             ", cat_name=" + sql_text(name));
  }

  // Runs `step` and waits until the page it shows has all its pictures.
  template <typename Step>
  void drawn_after(Step step) {
    // The spy is made before step runs, so a page_drawn emitted while step is still running is
    // already counted. Only if none came does it wait, for up to 20 s.
    QSignalSpy drawn(panel, &CrossBorderPanel::page_drawn);
    step();
    ASSERT_TRUE(drawn.count() > 0 || drawn.wait(20000));
  }
  void turn_on() { drawn_after([this] { panel->set_panel_on(true); }); }
  void click(const char* name) {
    // ASSERT_NE in a void helper returns only from the helper. The test goes on, but the failure
    // is recorded.
    auto* b = panel->findChild<QPushButton*>(QString::fromUtf8(name));
    ASSERT_NE(b, nullptr) << name;
    b->click();
  }
  template <typename T = QWidget>
  T* find(const char* name) const {
    // EXPECT_NE logs a missing widget and still returns null. Callers dereference the result
    // straight away, so a wrong name ends in a crash after the logged failure.
    T* w = panel->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  // The goods ids on the five tiles ("" for an empty tile).
  std::vector<std::string> tile_ids() const {
    std::vector<std::string> ids;
    // A tile's text reads like "1#*#奶粉1\r\n售价：10元", and the part before "#*#" ("1" here) is the
    // goods id.
    for (const char* name : {"透1", "透2", "透3", "透4", "透5"})
      ids.push_back(text_before(find<QLabel>(name)->text().toStdString(), "#*#"));
    return ids;
  }
  // The goods whose picture each tile shows (0 for none), by its colour.
  std::vector<int> tile_pictures() const {
    std::vector<int> shown;
    for (const char* name : {"图片框8", "图片框9", "图片框10", "图片框11", "图片框12"}) {
      // A null pixmap means the tile shows no picture and is counted as 0.
      const QPixmap p = find<QLabel>(name)->pixmap();
      int who = 0;
      if (!p.isNull()) {
        // The centre pixel is compared with each goods' colour. Hues step by 37 degrees modulo
        // 360, e.g. goods 1 → 37 and goods 2 → 74, so the first 360 goods all differ and a match
        // names exactly one.
        const QColor c = p.toImage().pixelColor(p.width() / 2, p.height() / 2);
        for (int n = 1; n <= m_goods; ++n)
          if (colour_of(n).rgb() == c.rgb()) who = n;
        if (who == 0) who = -1;  // a picture of nobody's
      }
      shown.push_back(who);
    }
    return shown;
  }
  // Each line gives its first six columns. As the tests read them, these are id, name, quantity,
  // unit price, amount and a sixth field: SN for tiles, empty for scans, "无" for fees.
  std::vector<std::vector<std::string>> cart_lines() const {
    std::vector<std::vector<std::string>> lines;
    auto* list = find<QTreeWidget>("跨境商品购物车lb");
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      std::vector<std::string> line;
      for (int c = 0; c < 6; ++c) line.push_back(list->topLevelItem(i)->text(c).toStdString());
      lines.push_back(line);
    }
    return lines;
  }
  std::string label(const char* name) const { return find<QLabel>(name)->text().toStdString(); }
  // Every action under host with that object name is triggered. A name with no action does nothing
  // and raises no failure.
  void menu_item(const char* item) {
    for (QAction* a : host.findChildren<QAction*>())
      if (a->objectName() == QString::fromUtf8(item)) a->trigger();
  }
  void select_cart_line(int row) {
    auto* list = find<QTreeWidget>("跨境商品购物车lb");
    // The current item is the line that the cart menu's edit and delete act on.
    list->setCurrentItem(list->topLevelItem(row));
  }
  void scan(const char* text) {
    find<TextBox>("码上购物检测框")->set_text(text);
    click("码上购物检测框按钮");
  }

  // Members are built in declaration order: tsv is built from tdb, so tdb must stay declared
  // first.
  TestDatabase tdb;
  TestServices tsv{tdb};
  FileHttpServer web;
  QWidget host;
  CrossBorderPanel* panel = nullptr;

 private:
  int m_goods = 0;
};

// Goods 1 and 3 keep their pictures while goods 2's is refused. Tiles 4 and 5 have no goods at
// all.
TEST_F(CrossBorderPanelTest, APictureLongerThanTheLimitShowsNone) {
  for (int i = 0; i < 3; ++i) add_goods("奶粉" + std::to_string(i + 1));
  // Goods 2's picture decodes as its colour, but comes with 5 MB more.
  web.files["/img/2.png"].body += QByteArray(5 << 20, '\0');
  turn_on();
  EXPECT_EQ(tile_pictures(), (std::vector<int>{1, 0, 3, 0, 0}));
}

TEST_F(CrossBorderPanelTest, TwelveGoodsPageFiveAtATime) {
  for (int i = 0; i < 12; ++i) add_goods("奶粉" + std::to_string(i + 1));
  // Goods 13 is off sale, so it is left out of both the list of 12 and the pages. The pages hold 5
  // + 5 + 2 goods.
  add_goods("下架奶粉", "0");
  turn_on();
  EXPECT_EQ(find<QTreeWidget>("超级列表框3")->topLevelItemCount(), 12);
  EXPECT_EQ(tile_ids(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(tile_pictures(), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(label("透1"), "1#*#奶粉1\r\n售价：10元");
  // One request per tile picture on the first page.
  EXPECT_EQ(web.requests.size(), 5u);

  drawn_after([this] { click("图形按钮17"); });
  EXPECT_EQ(tile_ids(), (std::vector<std::string>{"6", "7", "8", "9", "10"}));
  EXPECT_EQ(tile_pictures(), (std::vector<int>{6, 7, 8, 9, 10}));
  drawn_after([this] { click("图形按钮17"); });
  EXPECT_EQ(tile_ids(), (std::vector<std::string>{"11", "12", "", "", ""}));
  EXPECT_EQ(tile_pictures(), (std::vector<int>{11, 12, 0, 0, 0}));
  // Rows past the end ask for nothing.
  EXPECT_EQ(web.requests.size(), 12u);

  // A refused page turn draws nothing, so drawn_after would wait in vain. processEvents lets any
  // queued work run before the checks.
  click("图形按钮17");  // on the last page: nothing changes
  QCoreApplication::processEvents();
  EXPECT_EQ(tile_ids(), (std::vector<std::string>{"11", "12", "", "", ""}));
  EXPECT_EQ(web.requests.size(), 12u);
  // On the third and last page next_page is already 4, one past the page count. The refused click
  // leaves it there.
  EXPECT_EQ(panel->paging().next_page, 4);

  // 图形按钮16 steps one page back, and 图形按钮18 returns to the first page.
  drawn_after([this] { click("图形按钮16"); });
  EXPECT_EQ(tile_ids(), (std::vector<std::string>{"6", "7", "8", "9", "10"}));
  drawn_after([this] { click("图形按钮17"); });
  EXPECT_EQ(tile_ids(), (std::vector<std::string>{"11", "12", "", "", ""}));
  drawn_after([this] { click("图形按钮18"); });
  EXPECT_EQ(tile_ids(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(tile_pictures(), (std::vector<int>{1, 2, 3, 4, 5}));

  // The request count is recorded so the refused back step on page 1 can be shown to ask for
  // nothing.
  const std::size_t asked = web.requests.size();
  click("图形按钮16");  // on the first page: nothing changes
  QCoreApplication::processEvents();
  EXPECT_EQ(tile_ids(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(web.requests.size(), asked);
}

TEST_F(CrossBorderPanelTest, PicturesOfAPageTurnedAwayAreDropped) {
  for (int i = 0; i < 10; ++i) add_goods("奶粉" + std::to_string(i + 1));
  turn_on();
  // Forwards and straight back, before any picture of page 2 came: only
  // page 1's pictures may end up on the tiles.
  drawn_after([this] {
    // Both clicks run inside one step, before the event loop turns. Page 2's pictures therefore
    // cannot arrive before page 1 is asked for again.
    click("图形按钮17");
    click("图形按钮16");
  });
  EXPECT_EQ(tile_ids(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(tile_pictures(), (std::vector<int>{1, 2, 3, 4, 5}));
  // Whatever page 2's worker still hands back is dropped as well.
  drawn_after([this] { click("图形按钮18"); });
  // This flushes anything page 2's fetch delivers late, so the check below sees whether it was
  // dropped.
  QCoreApplication::processEvents();
  EXPECT_EQ(tile_pictures(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(CrossBorderPanelTest, SearchesAndCategoriesListGoodsOnSaleOrNot) {
  add_category(1, "奶粉");
  add_category(2, "洗护");
  add_goods("奶粉一段", "1", "1");
  add_goods("奶粉二段", "0", "1");
  add_goods("洗发水", "1", "2");
  add_goods("100%纯棉毛巾", "0", "2");
  turn_on();
  // Turning on lists only goods on sale (1 and 3). The searches below list goods on sale or not.
  EXPECT_EQ(tile_ids(), (std::vector<std::string>{"1", "3", "", "", ""}));
  auto* categories = find<QComboBox>("跨境分级目录");
  ASSERT_EQ(categories->count(), 2);
  // Category entries read "<id>@<name>".
  EXPECT_EQ(categories->itemText(0).toStdString(), "1@奶粉");
  // No category is picked until the user picks one.
  EXPECT_EQ(categories->currentIndex(), -1);

  struct Case {
    const char* search;
    std::vector<std::string> ids;
  };
  const Case kCases[] = {
      {"", {"1", "2", "3", "4", ""}},  // everything, on sale or not
      {"奶粉", {"1", "2", "", "", ""}},
      {"%", {"4", "", "", "", ""}},  // a percent sign matches only itself
      {"_", {"", "", "", "", ""}},   // no hits: no tiles
      {"a' or '1'='1", {"", "", "", "", ""}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.search);
    auto* box = find<TextBox>("跨境产品搜索框");
    box->set_text(c.search);
    // A search with no hits draws no page, so the click is not wrapped in drawn_after.
    // processEvents lets it settle instead.
    if (c.ids.front().empty()) {
      click("图形按钮21");
    } else {
      drawn_after([this] { click("图形按钮21"); });
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(tile_ids(), c.ids);
    // The search box is emptied after every search, hits or not.
    EXPECT_EQ(box->text_utf8(), "");
    if (c.ids.front().empty()) {
      EXPECT_EQ(tile_pictures(), (std::vector<int>{0, 0, 0, 0, 0}));
      // With no hits the paging counts no pages.
      EXPECT_EQ(panel->paging().page_count, 0);
    }
  }

  // Emitting activated stands in for the user picking the second entry, "2@洗护". Its goods 3 and 4
  // are both listed, including off-sale goods 4.
  drawn_after([&] { categories->activated(1); });
  EXPECT_EQ(tile_ids(), (std::vector<std::string>{"3", "4", "", "", ""}));
}

TEST_F(CrossBorderPanelTest, WithoutAWebAddressTilesShowGoodsWithoutPictures) {
  ShopSettings(tdb.run_dir()).set_shop_web_address("");
  add_goods("奶粉");
  turn_on();
  // Column 1 holds goods_img with a leading slash ("img/1.png" becomes "/img/1.png"). Without a
  // web address, nothing is fetched.
  EXPECT_EQ(find<QTreeWidget>("超级列表框3")->topLevelItem(0)->text(1).toStdString(), "/img/1.png");
  EXPECT_EQ(tile_ids(), (std::vector<std::string>{"1", "", "", "", ""}));
  EXPECT_EQ(tile_pictures(), (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_TRUE(web.requests.empty());
}

TEST_F(CrossBorderPanelTest, ABrokenPictureLeavesItsTileEmpty) {
  add_goods("奶粉");
  add_goods("香皂");
  // One body is not an image and the other comes with an error status. Both tiles still carry
  // their ids.
  web.files["/img/1.png"].body = "no picture";
  web.files["/img/2.png"].status = "500 Internal Server Error";
  turn_on();
  EXPECT_EQ(tile_ids(), (std::vector<std::string>{"1", "2", "", "", ""}));
  EXPECT_EQ(tile_pictures(), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST_F(CrossBorderPanelTest, TilesPutGoodsIntoTheCart) {
  add_goods("奶粉", "1", "1", 89);
  add_goods("香皂", "1", "1", 5.5);
  // Before the panel was turned on a tile waits for its goods: an empty
  // id is asked about and adds nothing.
  QTest::mouseClick(find<QLabel>("透1"), Qt::LeftButton);
  // The question is asked even for an empty tile. Nothing was scripted, so it is not answered Yes
  // and nothing is added.
  ASSERT_EQ(tsv.messages.shown.size(), 1u);
  EXPECT_EQ(tsv.messages.last_text(), "确定将产品ID [] 加入到购物车吗？");
  EXPECT_TRUE(cart_lines().empty());

  turn_on();
  const std::string order = label("透明标签18");
  // An order number is made when the panel is turned on, 17 characters long here.
  EXPECT_EQ(order.size(), 17u);
  EXPECT_EQ(label("透明标签17"), "0 元");
  EXPECT_EQ(label("透明标签19"), "共计 0 件商品");
  // Answers are used in click order: goods 1 is added, goods 2 is refused, goods 1 is added again
  // and goods 2 is added. The text label and the picture of a tile both ask.
  tsv.messages.script({answer::kYes, answer::kNo, answer::kYes, answer::kYes});
  QTest::mouseClick(find<QLabel>("图片框8"), Qt::LeftButton);
  EXPECT_EQ(tsv.messages.last_text(), "确定将产品ID [1] 加入到购物车吗？");
  EXPECT_EQ(tsv.messages.shown.back().title, "温馨提示：");
  QTest::mouseClick(find<QLabel>("透2"), Qt::LeftButton);  // answered No
  QTest::mouseClick(find<QLabel>("透1"), Qt::LeftButton);
  QTest::mouseClick(find<QLabel>("图片框9"), Qt::LeftButton);
  // Goods 1 twice gives quantity 2 and 2 × 89 = 178. The count is 2 + 1 = 3 and the total 178 +
  // 5.5 = 183.5.
  EXPECT_EQ(cart_lines(), (std::vector<std::vector<std::string>>{
                              {"1", "奶粉", "2", "89", "178", "SN1"},
                              {"2", "香皂", "1", "5.5", "5.5", "SN2"}}));
  EXPECT_EQ(label("透明标签19"), "共计 3 件商品");
  EXPECT_EQ(label("透明标签17"), "183.5 元");
  EXPECT_EQ(label("透明标签18"), order);  // the same order all along
}

// A tile and a category entry only show what they stand for: a text
// written over them still picks the goods and the category shown.
TEST_F(CrossBorderPanelTest, TilesAndCategoriesActOnWhatTheyStandForNotOnTheirText) {
  add_category(1, "奶粉");
  add_category(2, "洗护");
  add_goods("奶粉", "1", "1", 89);
  add_goods("香皂", "1", "2", 5);
  turn_on();

  struct Case {
    const char* what;
    const char* text;     // the tile text written over
    const char* written;  // what is written there
    const char* clicked;  // the tile's part clicked
    const char* asked;    // the id the question names
  };
  const Case kCases[] = {
      {"another goods' text", "透1", "2#*#香皂\r\n售价：5元", "透1", "1"},
      {"the text emptied", "透2", "", "图片框9", "2"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    tsv.messages.script({answer::kNo});
    // The text is overwritten before each click. The question must still name the id the tile was
    // drawn with, not one read back from its text.
    find<QLabel>(c.text)->setText(QString::fromUtf8(c.written));
    QTest::mouseClick(find<QLabel>(c.clicked), Qt::LeftButton);
    EXPECT_EQ(tsv.messages.last_text(), std::string("确定将产品ID [") + c.asked + "] 加入到购物车吗？");
  }
  tsv.messages.script({answer::kYes});
  QTest::mouseClick(find<QLabel>("透1"), Qt::LeftButton);
  EXPECT_EQ(cart_lines(), (std::vector<std::vector<std::string>>{{"1", "奶粉", "1", "89", "89", "SN1"}}));

  // The second category, its caption worded as the first's: its own goods.
  auto* categories = find<QComboBox>("跨境分级目录");
  ASSERT_EQ(categories->count(), 2);
  // Only the caption changes. Picking entry 1 must still list category 2's goods, i.e. goods 2.
  categories->setItemText(1, "1@奶粉");
  drawn_after([&] { categories->activated(1); });
  EXPECT_EQ(tile_ids(), (std::vector<std::string>{"2", "", "", "", ""}));
}

TEST_F(CrossBorderPanelTest, ScansAddOnlyTheGoodsOfAnExactId) {
  add_goods("奶粉", "1", "1", 89);
  add_goods("香皂", "0", "1", 5);
  turn_on();
  struct Case {
    const char* scanned;
    std::vector<std::vector<std::string>> lines;
  };
  // Cases run in order on one cart, so each expected cart includes the earlier scans. Goods 1 goes
  // to quantity 2 on the second scan. "%" and "_" match no id, a bare "1" is not taken as a link,
  // and id 99 has no goods; none of these changes the cart.
  const Case kCases[] = {
      {"http://shop/goods.php?id=1", {{"1", "奶粉", "1", "89", "89", ""}}},
      {"?id=1", {{"1", "奶粉", "2", "89", "178", ""}}},
      {"?id=%", {{"1", "奶粉", "2", "89", "178", ""}}},
      {"?id=_", {{"1", "奶粉", "2", "89", "178", ""}}},
      {"1", {{"1", "奶粉", "2", "89", "178", ""}}},
      {"?id=99", {{"1", "奶粉", "2", "89", "178", ""}}},
      // Not on sale, but the link names it.
      {"?id=2", {{"1", "奶粉", "2", "89", "178", ""}, {"2", "香皂", "1", "5", "5", ""}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.scanned);
    scan(c.scanned);
    EXPECT_EQ(cart_lines(), c.lines);
    // The scan box is emptied after every scan, including the ones that added nothing.
    EXPECT_EQ(find<TextBox>("码上购物检测框")->text_utf8(), "");
  }
  // Neither an added nor a refused scan asks or tells anything.
  EXPECT_TRUE(tsv.messages.shown.empty());
}

TEST_F(CrossBorderPanelTest, TheCartMenuEditsDeletesAndClears) {
  add_goods("奶粉", "1", "1", 89);
  add_goods("香皂", "1", "1", 5);
  turn_on();
  // Two scanned lines: goods 1 at 89 and goods 2 at 5.
  scan("?id=1");
  scan("?id=2");
  const std::string order = label("透明标签18");

  // Nothing selected: deleting and editing change nothing.
  menu_item("`删除商品");
  menu_item("`编辑商品");
  EXPECT_EQ(cart_lines().size(), 2u);
  EXPECT_TRUE(tsv.opener.opened.empty());

  select_cart_line(1);
  // The window starts with the line's quantity 1, price 5 and name. Typing 3 makes the amount 3 ×
  // 5 = 15. After the price becomes 4.5 and OK is clicked, the line reads 3 × 4.5 = 13.5 and the
  // total 89 + 13.5 = 102.5.
  tsv.opener.on_open = [](QDialog& window) {
    auto* quantity = window.findChild<TextBox*>("编辑框1");
    EXPECT_EQ(quantity->text_utf8(), "1");
    EXPECT_EQ(window.findChild<TextBox*>("编辑框2")->text_utf8(), "5");
    EXPECT_EQ(window.findChild<QLabel*>("透明标签1")->text().toStdString(), "香皂");
    quantity->set_text("3");
    EXPECT_EQ(window.findChild<TextBox*>("编辑框3")->text_utf8(), "15");
    window.findChild<TextBox*>("编辑框2")->set_text("4.5");
    window.findChild<QPushButton*>("按钮1")->click();
  };
  menu_item("`编辑商品");
  EXPECT_EQ(tsv.opener.opened, (std::vector<std::string>{"CrossBorderLineWindow"}));
  EXPECT_EQ(cart_lines()[1], (std::vector<std::string>{"2", "香皂", "3", "4.5", "13.5", ""}));
  EXPECT_EQ(label("透明标签17"), "102.5 元");

  // Closed without OK: the line stays.
  tsv.opener.on_open = [](QDialog& window) {
    window.findChild<TextBox*>("编辑框1")->set_text("9");
    window.reject();
  };
  menu_item("`编辑商品");
  EXPECT_EQ(cart_lines()[1][2], "3");

  select_cart_line(0);
  menu_item("`删除商品");
  EXPECT_EQ(cart_lines(), (std::vector<std::vector<std::string>>{{"2", "香皂", "3", "4.5", "13.5", ""}}));
  EXPECT_EQ(label("透明标签19"), "共计 3 件商品");

  tsv.messages.script({answer::kNo});
  // Answering No to the clear question keeps both the cart and its order number.
  menu_item("`清空购物车");
  EXPECT_EQ(tsv.messages.last_text(), "确定清空购物车吗？");
  EXPECT_EQ(cart_lines().size(), 1u);
  EXPECT_EQ(label("透明标签18"), order);

  // The clock is set so the new order number can be read. Its first nine characters are the year,
  // month, day, hour, minute and second run together unpadded: 2017, 1, 2, 3, 4, 5. Five more
  // characters follow and are not checked.
  tsv.clock.set({2017, 1, 2, 3, 4, 5});
  tsv.messages.script({answer::kYes});
  menu_item("`清空购物车");
  EXPECT_TRUE(cart_lines().empty());
  EXPECT_EQ(label("透明标签17"), "0 元");
  EXPECT_EQ(label("透明标签19"), "共计 0 件商品");
  EXPECT_EQ(label("透明标签18").substr(0, 9), "201712345");
  EXPECT_EQ(label("透明标签18").size(), 14u);
}

TEST_F(CrossBorderPanelTest, TheQuantitySpinsButNeverDownToZero) {
  add_goods("奶粉", "1", "1", 2);
  turn_on();
  scan("?id=1");
  select_cart_line(0);
  struct Case {
    const char* quantity;
    const char* arrow;
    const char* result;
  };
  // Up from a value below 1, or from text that is not a number, lands on 1. Otherwise the arrows
  // step by 1: down gives 1 from both 1 and 2, -2 from -1, and up from 2.5 gives 3.5.
  const Case kCases[] = {
      {"1", "下", "1"},   {"-1", "下", "-2"}, {"2", "下", "1"},  {"0", "上", "1"},
      {"-1", "上", "1"},  {"2.5", "上", "3.5"}, {"abc", "上", "1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.quantity) + " " + c.arrow);
    tsv.opener.on_open = [&](QDialog& window) {
      window.findChild<TextBox*>("编辑框1")->set_text(c.quantity);
      auto* spin = window.findChild<QWidget*>("调节器1");
      // The arrows are buttons named 上 and 下 inside the spinner.
      spin->findChild<QAbstractButton*>(QString::fromUtf8(c.arrow))->click();
      EXPECT_EQ(window.findChild<TextBox*>("编辑框1")->text_utf8(), c.result);
      // Each case is rejected, so the cart line is never changed by these edits.
      window.reject();
    };
    menu_item("`编辑商品");
  }
}

TEST_F(CrossBorderPanelTest, OtherFeesRefuseEmptyBoxes) {
  turn_on();
  std::string fee_id;
  tsv.opener.on_open = [&](QDialog& window) {
    fee_id = window.findChild<QLabel*>("透明标签2")->text().toStdString();
    EXPECT_EQ(window.windowTitle().toStdString(), "其他费用");
    auto* amount = window.findChild<TextBox*>("编辑框2");
    // With the amount empty, the click only tells the message and keeps the window open.
    window.findChild<QPushButton*>("图形按钮1")->click();  // no amount yet
    EXPECT_EQ(tsv.messages.last_text(), "所有内容不得为空，如果有不需要的地方请填写无或者数字0");
    EXPECT_EQ(tsv.messages.shown.back().title, "信息：");
    EXPECT_TRUE(window.isVisible());
    amount->set_text("12.5");
    // 透明标签8 follows the amount as it is typed.
    EXPECT_EQ(window.findChild<QLabel*>("透明标签8")->text().toStdString(), "12.5");
    window.findChild<QPushButton*>("按钮1")->click();
  };
  // 图形按钮20 opens the fee window, and on_open runs the steps above inside it.
  click("图形按钮20");
  EXPECT_EQ(tsv.opener.opened, (std::vector<std::string>{"OtherFeeWindow"}));
  // A fee line takes the id shown in the window, quantity 1, the amount as both price and amount,
  // and "无" in the sixth column.
  EXPECT_EQ(cart_lines(), (std::vector<std::vector<std::string>>{
                              {fee_id, "其他费用", "1", "12.5", "12.5", "无"}}));
  EXPECT_EQ(label("透明标签17"), "12.5 元");
}

TEST_F(CrossBorderPanelTest, TheSettleAreaOpensTheOrderOnlyForAFullCart) {
  int opened = 0;
  // The order window is built through the services' window registry. The factory counts its calls
  // and checks that the panel is the one asking.
  tsv.windows.add(std::string(online_names::kCrossBorderOrderWindow), [&](QWidget* from) {
    ++opened;
    EXPECT_EQ(from, panel);
    auto* d = new QDialog();
    d->setObjectName("CrossBorderOrderWindow");
    return d;
  });
  add_goods("奶粉");
  turn_on();
  QTest::mouseClick(find<QLabel>("线上结算"), Qt::LeftButton);
  // An empty cart only toasts and builds no order window.
  EXPECT_EQ(tsv.toast.last_text(), "购物车暂无数据，请选购后再结算！");
  EXPECT_EQ(opened, 0);
  scan("?id=1");
  // Once the cart has a line, the total label opens the order window too.
  QTest::mouseClick(find<QLabel>("透明标签17"), Qt::LeftButton);
  EXPECT_EQ(opened, 1);
}

TEST_F(CrossBorderPanelTest, TurningOnAgainStartsAfresh) {
  add_category(1, "奶粉");
  add_goods("奶粉");
  turn_on();
  scan("?id=1");
  const std::string order = label("透明标签18");
  // The clock is moved so that a fresh order number must differ from the old one.
  tsv.clock.set({2017, 1, 2, 3, 4, 5});
  panel->set_panel_on(false);
  EXPECT_FALSE(panel->isVisible());
  // Switching off only hides the panel; the cart is kept.
  EXPECT_EQ(cart_lines().size(), 1u);  // hiding only hides
  turn_on();
  EXPECT_TRUE(panel->isVisible());
  EXPECT_TRUE(cart_lines().empty());
  EXPECT_NE(label("透明标签18"), order);
  // Turning on again reloads the categories and the goods list rather than appending, so each
  // still holds 1.
  EXPECT_EQ(find<QComboBox>("跨境分级目录")->count(), 1);
  EXPECT_EQ(find<QTreeWidget>("超级列表框3")->topLevelItemCount(), 1);
}

// A list, a search, a scan or a tile that the web shop's database does not
// answer is told, not shown as "no goods": the tiles, the goods list and the
// cart stay, and so does what was typed or scanned.
TEST_F(CrossBorderPanelTest, AFailedReadIsToldAndKeepsTheGoodsTheCartAndWhatWasTyped) {
  add_category(1, "奶粉");
  add_category(2, "洗护");
  add_goods("奶粉一段", "1", "1", 89);
  add_goods("洗发水", "1", "2", 30);
  turn_on();
  scan("?id=1");
  // From here on the panel's shop connection points at a server that is gone, so every read fails.
  tsv.databases.shop_db.replace(connection_whose_server_is_gone(tdb.shop_name()));
  // The limit is held for the rest of the test so that failed reads return quickly.
  const DbTimeLimit quick(DbTimeLimits{0ms, 0ms, 300ms});
  // This is the state just before the failures. Every case must leave it exactly as it is.
  const std::vector<std::string> tiles = {"1", "2", "", "", ""};
  const std::vector<std::vector<std::string>> cart = {{"1", "奶粉一段", "1", "89", "89", ""}};

  struct Case {
    const char* what;
    std::function<void()> step;
    const char* box;  // the box whose text stays
    const char* text;
  };
  const Case kCases[] = {
      {"a search",
       [&] {
         find<TextBox>("跨境产品搜索框")->set_text("洗发");
         click("图形按钮21");
       },
       "跨境产品搜索框", "洗发"},
      {"a category", [&] { find<QComboBox>("跨境分级目录")->activated(1); }, nullptr, nullptr},
      {"a scan", [&] { scan("?id=2"); }, "码上购物检测框", "?id=2"},
      {"a tile", [&] {
         tsv.messages.script({answer::kYes});
         QTest::mouseClick(find<QLabel>("透2"), Qt::LeftButton);
       }, nullptr, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Cleared per case so that the check below sees the message of this step alone.
    tsv.messages.shown.clear();
    c.step();
    QCoreApplication::processEvents();
    EXPECT_EQ(tile_ids(), tiles);
    EXPECT_EQ(find<QTreeWidget>("超级列表框3")->topLevelItemCount(), 2);
    EXPECT_EQ(cart_lines(), cart);
    if (c.box) EXPECT_EQ(find<TextBox>(c.box)->text_utf8(), c.text);
    ASSERT_FALSE(tsv.messages.shown.empty());
    EXPECT_TRUE(tsv.messages.last_text().starts_with("无法查询跨境商品，请稍后重试："))
        << tsv.messages.last_text();
  }

  // Turned on again, with the shop's server refusing a new connection too:
  // told once, and the lists stay empty.
  std::ofstream(tdb.run_dir() / "seething.txt", std::ios::binary | std::ios::trunc) << "gone";
  tsv.messages.shown.clear();
  panel->set_panel_on(false);
  // Not waited on with drawn_after, since no page is drawn here.
  panel->set_panel_on(true);
  EXPECT_EQ(tile_ids(), (std::vector<std::string>{"", "", "", "", ""}));
  EXPECT_EQ(find<QComboBox>("跨境分级目录")->count(), 0);
  // Exactly one message is told, though both the categories and the goods stay empty.
  ASSERT_EQ(tsv.messages.shown.size(), 1u);
  EXPECT_TRUE(tsv.messages.last_text().starts_with("无法查询跨境商品，请稍后重试："));
}

}  // namespace
}  // namespace kasvel::test
