/*
 * Drives ProductManagerWindow through its widgets against a test database. Each test inserts goods
 * rows with add_goods, then calls open(). It then clicks, types and sends mouse events to controls
 * found by object name. Finally it checks the list, the panel boxes, the scripted message boxes
 * and toasts, and the rows stored in spzj. The fixture seeds the shop name, categories and
 * suppliers before every test, and the helpers read the list column by column so that one
 * expectation compares a whole list. Rows a test wants listed are inserted before open(), which
 * shows the window and runs its first reads.
 */
#include "first_read.h"
#include "goods_fixture.h"
#include "product_manager_window.h"
#include "shop_settings.h"
#include "tcp_forwarder.h"
#include "text_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace kasvel {
namespace {

using namespace test;
using namespace std::chrono_literals;

// Fixture over GoodsTest holding at most one window at a time; every helper reaches a control
// through the object name the window gives it, so a renamed control makes control<> fail rather
// than silently miss.
class ProductManagerTest : public GoodsTest {
 protected:
  // Categories and suppliers go in this order, which the item lists and current indexes checked
  // for 组合框2 and 组合框3 rely on; one name in each pair is the start of the other ('饮料' of '饮料类',
  // '可乐公司' of '可乐公司分部'), which the stored-name test needs.
  void SetUp() override {
    GoodsTest::SetUp();
    ShopSettings(tdb.run_dir()).set_shop_name("好邻居超市");
    tdb.exec("insert into spflxz (spflmc3) values ('饮料类'), ('饮料'), ('零食')");
    tdb.exec("insert into spghs (ghsmc4) values ('可乐公司分部'), ('可乐公司')");
  }
  // The window is destroyed before the base fixture tears down, while the services it was built
  // from still exist.
  void TearDown() override {
    window.reset();
    GoodsTest::TearDown();
  }
  // Each call builds a fresh window and drops any earlier one, so tests that call open() inside a
  // case loop start from the rows inserted just before; list is re-fetched because the old pointer
  // belonged to the dropped window.
  void open() {
    window = std::make_unique<ProductManagerWindow>(services);
    window->show();
    run_first_reads(*window);
    list = control<QTreeWidget>(*window, "超级列表框1");
  }

  QString text(const char* name) { return text_of(*window, name); }
  TextBox* edit(const char* name) { return control<TextBox>(*window, name); }
  QComboBox* combo(const char* name) { return control<QComboBox>(*window, name); }
  QRadioButton* radio(const char* name) { return control<QRadioButton>(*window, name); }
  void click(const char* name) { control<QPushButton>(*window, name)->click(); }
  // Triggers the first action of the menu "shan" whose text equals item; an unknown item is a
  // non-fatal failure and triggers nothing.
  void menu(const char* item) {
    for (QAction* action : control<QMenu>(*window, "shan")->actions())
      if (action->text() == item) return action->trigger();
    ADD_FAILURE() << "no menu item " << item;
  }

  // Matches the text of column 0, so it finds the row whose id cell shows id; on no match it
  // records a failure and returns -1.
  int row_of(const std::string& id) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->text(0).toStdString() == id) return i;
    ADD_FAILURE() << "no list row " << id;
    return -1;
  }
  // visualItemRect gives a usable point only for a row inside the visible part of the viewport.
  QPoint centre(int row) {
    return list->visualItemRect(list->topLevelItem(row)).center();
  }
  // As a mouse gives it: press, release, double-click, release.
  void double_click(const QPoint& at) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
  }
  void double_click(int row) { double_click(centre(row)); }
  void show(const std::string& id) { double_click(row_of(id)); }
  // buttons is the button state the move event reports as held; Qt::NoButton makes a plain hover,
  // which the drag test uses to check that nothing is ticked without a press.
  void move_to(int row, Qt::MouseButtons buttons = Qt::LeftButton) {
    const QPoint at = centre(row);
    QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton,
                     buttons, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
  }

  // Text of cell c of every top-level row, in list order, e.g. column(2) lists the names.
  QStringList column(int c) const {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(c);
    return out;
  }
  // One entry per row, true where column 0 is Checked.
  std::vector<bool> ticks() const {
    std::vector<bool> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      out.push_back(list->topLevelItem(i)->checkState(0) == Qt::Checked);
    return out;
  }
  std::vector<bool> selected() const {
    std::vector<bool> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      out.push_back(list->topLevelItem(i)->isSelected());
    return out;
  }
  // Sets the check state directly, with no mouse events, then batch deletes act on it.
  void tick(const std::string& id) { list->topLevelItem(row_of(id))->setCheckState(0, Qt::Checked); }
  // Reads one spzj row by id as the given columns joined with '|', e.g. stored(id, "pm2,jhl2")
  // gives "可乐|10" for goods added with no stock.
  std::string stored(const std::string& id, const std::string& columns) {
    return tdb.scalar("select concat_ws('|'," + columns + ") from spzj where spzjid2=" + id);
  }
  // Every box of the panel, joined.
  QString panel() {
    QStringList out;
    for (const char* name : {"编辑框2", "编辑框3", "编辑框4", "编辑框5", "组合框2", "编辑框6",
                             "编辑框8", "编辑框9", "组合框3", "编辑框10", "编辑框11",
                             "编辑框12", "编辑框13", "编辑框14", "商品状态", "计算积分",
                             "允许打折", "ID1"})
      out << text(name);
    return out.join('|');
  }

  // Owned here; list below points into it and is only valid while this window lives.
  std::unique_ptr<ProductManagerWindow> window;
  QTreeWidget* list = nullptr;
};

// Rows appear in insertion order with id, barcode, name and state; add_goods leaves the state 启用
// unless told otherwise.
TEST_F(ProductManagerTest, OpensWithEveryGoodsListedAndAnEmptyPanel) {
  const std::string a = add_goods("6901", "可乐");
  const std::string b = add_goods("6902", "雪碧", "3", "禁用");
  open();
  EXPECT_EQ(window->objectName(), "ProductManagerWindow");
  EXPECT_EQ(window->size(), QSize(904, 540));
  EXPECT_EQ(window->windowTitle(), "好邻居超市   管理商品");
  const QTreeWidgetItem* header = list->headerItem();
  EXPECT_EQ(QStringList({header->text(0), header->text(1), header->text(2), header->text(3)}),
            QStringList({"序列", "条码", "品名", "启用状态"}));
  EXPECT_EQ(column(0), QStringList({QString::fromStdString(a), QString::fromStdString(b)}));
  EXPECT_EQ(column(1), QStringList({"6901", "6902"}));
  EXPECT_EQ(column(2), QStringList({"可乐", "雪碧"}));
  EXPECT_EQ(column(3), QStringList({"启用", "禁用"}));
  EXPECT_EQ(ticks(), std::vector<bool>({false, false}));
  EXPECT_EQ(items(combo("组合框1")), QStringList({"条码查找", "品名查找"}));
  EXPECT_EQ(combo("组合框1")->currentText(), "条码查找");
  // Fourteen empty boxes, the three flag boxes at 启用 and an empty ID1.
  EXPECT_EQ(panel(), "||||||||||||||启用|启用|启用|");
  // The category and supplier boxes stay empty until goods are shown.
  EXPECT_EQ(combo("组合框2")->count(), 0);
  EXPECT_EQ(combo("组合框3")->count(), 0);
  EXPECT_TRUE(edit("ID1")->isHidden());
  EXPECT_TRUE(edit("商品状态")->isHidden());
  for (const char* name : {"图形按钮1", "图形按钮2", "图形按钮3", "图形按钮4", "图形按钮5",
                           "图形按钮6", "按钮1"})
    EXPECT_TRUE(control<QPushButton>(*window, name)->isVisible()) << name;
  // Only existence is checked for these, not visibility.
  for (const char* name : {"调节器1", "调节器2", "调节器3", "编辑框7"})
    EXPECT_TRUE(window->findChild<QWidget*>(name)) << name;
  // The check box exists but lies outside the window's rectangle.
  EXPECT_FALSE(window->rect().intersects(control<QCheckBox>(*window, "选择框1")->geometry()));
  QStringList menu_items;
  for (QAction* action : control<QMenu>(*window, "shan")->actions()) menu_items << action->text();
  EXPECT_EQ(menu_items, QStringList({"删除选择的商品", "全选", "反选", "取消"}));
}

// The panel shows the row the user double-clicked, found by its id: a look-up
// by name would show the first goods of that name, or of a name the clicked
// one matches as a pattern.
TEST_F(ProductManagerTest, ADoubleClickShowsTheChosenRowByItsId) {
  // first_name is added before the chosen goods, so a look-up by name or by pattern would land on
  // it instead.
  struct Case {
    const char* what;
    const char* first_name;
    const char* chosen_name;
  };
  const Case kCases[] = {
      {"two goods of one name", "可乐", "可乐"},
      {"a name that is a pattern of an earlier one", "100abc果汁", "100%果汁"},
      {"an underscore", "冰红茶", "冰_茶"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty table so that only its two goods are listed.
    tdb.exec("delete from spzj");
    add_goods("1111", c.first_name);
    // Stock 7 and state 禁用 make the chosen goods differ from the first one in the panel.
    const std::string chosen = add_goods("2222", c.chosen_name, "7", "禁用");
    tdb.exec("update spzj set jhj2='2.5', xsj2='6', pym2='KL', kcsx2='100', kcxx2='5', "
             "scq2='2016-08-01', bzq2='365', hyj2='5.5', bz2='备注', jsjf2='禁用' "
             "where spzjid2=" + chosen);
    open();
    // Search text typed before the double-click; showing goods is expected to clear it (checked at
    // the end of the case).
    edit("编辑框1")->set_text(QString("查找中"));
    show(chosen);
    // Barcode, name, the values set by the update above, category 饮料 and supplier 可乐公司, then the
    // flags 禁用|禁用|启用 and the chosen id in ID1.
    EXPECT_EQ(panel(), QString("2222|%1|2.5|6|饮料|7|KL|100|可乐公司|5|2016-08-01|365|5.5|备注|"
                               "禁用|禁用|启用|%2")
                           .arg(c.chosen_name, QString::fromStdString(chosen)));
    // The checked radios mirror the three flag boxes shown just above.
    EXPECT_FALSE(radio("单选框1")->isChecked());
    EXPECT_TRUE(radio("单选框2")->isChecked());
    EXPECT_TRUE(radio("单选框3")->isChecked());
    EXPECT_TRUE(radio("单选框6")->isChecked());
    // Both combos are filled from the seeded tables in insertion order once goods are shown.
    EXPECT_EQ(items(combo("组合框2")), QStringList({"饮料类", "饮料", "零食"}));
    EXPECT_EQ(items(combo("组合框3")), QStringList({"可乐公司分部", "可乐公司"}));
    EXPECT_EQ(text("编辑框1"), "");
  }
}

// Each list row acts on the goods it was listed from, whatever its cells
// show: here the two rows' id cells show each other's ids, as an edited or
// re-sorted column would.
TEST_F(ProductManagerTest, ARowActsOnItsOwnGoodsWhateverItsIdCellShows) {
  struct Case {
    const char* what;
    std::function<void()> act;  // on the first row
    const char* stored;         // the names stored afterwards
    QStringList listed;
  };
  // Each act works on the first row, which holds a (可乐) but whose id cell shows b's id.
  const Case kCases[] = {
      {"shown and saved",
       [&] {
         double_click(0);
         edit("编辑框3")->set_text(QString("可口可乐"));
         // box.script queues the answers the next message boxes get, in order.
         box.script({answer::kYes});
         click("图形按钮1");
       },
       "可口可乐,雪碧", {"可口可乐", "雪碧"}},
      {"shown and deleted",
       [&] {
         double_click(0);
         box.script({answer::kYes});
         click("图形按钮2");
       },
       "雪碧", {"雪碧"}},
      {"ticked and deleted",
       [&] {
         list->topLevelItem(0)->setCheckState(0, Qt::Checked);
         box.script({answer::kYes, answer::kYes});
         menu("删除选择的商品");
       },
       "雪碧", {"雪碧"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    tdb.exec("delete from spzj");
    const std::string a = add_goods("6901", "可乐");
    const std::string b = add_goods("6902", "雪碧");
    open();
    // Swap the two id cells so that a row that trusted its cell would act on the other goods.
    list->topLevelItem(0)->setText(0, QString::fromStdString(b));
    list->topLevelItem(1)->setText(0, QString::fromStdString(a));
    c.act();
    // Ordered by id, a's name comes first, so "可口可乐,雪碧" means a was saved and b left alone.
    EXPECT_EQ(tdb.scalar("select group_concat(pm2 order by spzjid2) from spzj"), c.stored);
    EXPECT_EQ(column(2), c.listed);
  }
}

// The category and supplier boxes show the stored name itself: choosing the
// first listed name it begins with, or none, would change them on save.
TEST_F(ProductManagerTest, CategoryAndSupplierKeepTheStoredName) {
  struct Case {
    const char* category;
    const char* supplier;
    int category_index;
    int supplier_index;
  };
  // Expected index -1 means no listed entry is current, while the box still shows the stored text.
  const Case kCases[] = {
      {"饮料", "可乐公司", 1, 1},
      {"饮料类", "可乐公司分部", 0, 0},
      {"旧分类", "", -1, -1},  // no longer listed / never given
      {"零", "可乐", -1, -1},  // only the start of a listed name
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.category);
    tdb.exec("delete from spzj");
    const std::string id = add_goods("6901", "可乐");
    // sql_text quotes the value; an empty supplier is stored as an empty string.
    tdb.exec("update spzj set fl2=" + sql_text(c.category) + ", ghs2=" + sql_text(c.supplier));
    open();
    show(id);
    EXPECT_EQ(text("组合框2"), c.category);
    EXPECT_EQ(combo("组合框2")->currentIndex(), c.category_index);
    EXPECT_EQ(text("组合框3"), c.supplier);
    EXPECT_EQ(combo("组合框3")->currentIndex(), c.supplier_index);
    // A price change gives the save something to write, so the check below shows whether the
    // category and supplier were rewritten.
    edit("编辑框5")->set_text(QString("8"));
    click("图形按钮1");
    EXPECT_EQ(toast.last_text(), "保存成功！");
    // Category and supplier come back exactly as stored, next to the new price 8.
    EXPECT_EQ(stored(id, "fl2,ghs2,xsj2"), std::string(c.category) + "|" + c.supplier + "|8");
  }
}

TEST_F(ProductManagerTest, WhenTheChosenGoodsIsGoneThePanelEmpties) {
  const std::string a = add_goods("6901", "可乐");
  const std::string b = add_goods("6902", "雪碧");
  open();
  show(a);
  ASSERT_EQ(text("ID1").toStdString(), a);
  // A stock amount typed while a is shown, which showing the vanished b must clear.
  edit("编辑框7")->set_text(QString("5"));
  // b stays in the list but is gone from the table, as if deleted from another till.
  tdb.exec("delete from spzj where spzjid2=" + b);  // another till
  show(b);
  // The read for b finds nothing, so every box empties, ID1 included, and a is no longer the goods
  // a save goes to.
  EXPECT_EQ(panel(), "|||||||||||||||||");
  EXPECT_EQ(text("编辑框7"), "");
  click("图形按钮1");
  // With no goods shown, the save only shows kChooseGoods.
  EXPECT_EQ(toast.last_text(), kChooseGoods);
  click("图形按钮5");  // no goods shown: no stock move
  EXPECT_TRUE(box.shown.empty());
  // a keeps its name and its stock of 10.
  EXPECT_EQ(stored(a, "pm2,jhl2"), "可乐|10");

  show(a);
  ASSERT_EQ(text("ID1").toStdString(), a);
  // A double-click beside the rows chooses no goods.
  double_click(QPoint(20, list->viewport()->height() - 5));
  EXPECT_EQ(panel(), "|||||||||||||||||");
}

// A search or a chosen row that the database does not answer is told, not
// shown as "no goods": the rows listed, the words typed and the goods the
// panel shows (the ones a save goes to) stay.
TEST_F(ProductManagerTest, AFailedReadIsToldAndKeepsTheListTheSearchAndThePanel) {
  const std::string a = add_goods("6901", "可乐");
  const std::string b = add_goods("6902", "雪碧");
  open();
  show(a);
  // The panel of a, which every failed read below must leave as it is.
  const QString shown = panel();
  // From here on the store connection goes to a server that no longer answers.
  store_db.replace(connection_whose_server_is_gone(tdb.store_name()));
  const DbTimeLimit quick(DbTimeLimits{0ms, 0ms, 300ms});
  const QStringList listed = {QString::fromStdString(a), QString::fromStdString(b)};

  struct Case {
    const char* what;
    int kind;  // the entry of "组合框1": barcode, name
    const char* typed;
  };
  const Case kCases[] = {
      {"a barcode", 0, "6902"},
      {"a part of a name", 1, "雪"},
      {"every goods", 0, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    box.shown.clear();
    combo("组合框1")->setCurrentIndex(c.kind);
    edit("编辑框1")->set_text(QString::fromUtf8(c.typed));
    click("按钮1");
    // The ids listed before the failure are still listed.
    EXPECT_EQ(column(0), listed);
    // The typed words stay, whereas a search that succeeds clears 编辑框1.
    EXPECT_EQ(edit("编辑框1")->text_utf8(), c.typed);
    // Exactly one message box per failed search, carrying the error text.
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_TRUE(box.shown[0].text.starts_with("无法查询商品，请稍后重试：")) << box.shown[0].text;
  }

  box.shown.clear();
  // Showing b fails, so the panel still holds a.
  show(b);
  EXPECT_EQ(panel(), shown);
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_TRUE(box.shown[0].text.starts_with("无法查询商品，请稍后重试：")) << box.shown[0].text;
}

// A save writes only what the user changed: the stock and the other columns
// another till or window changed meanwhile stay as they are stored now.
TEST_F(ProductManagerTest, ASaveWritesOnlyTheChangedColumns) {
  // The stored state 停售 is shown as 禁用 in the hidden state box.
  const std::string id = add_goods("6901", "可乐", "10", "停售");  // a value an import may leave
  open();
  show(id);
  EXPECT_EQ(text("商品状态"), "禁用");
  // Stock and note change behind the window's back after the goods were shown.
  tdb.exec("update spzj set jhl2='7', bz2='另一窗口的备注' where spzjid2=" + id);
  edit("编辑框3")->set_text(QString("可口可乐"));
  edit("编辑框5")->set_text(QString("6.50"));
  // 单选框5 turns the discount flag (yxdz2) to 禁用.
  radio("单选框5")->click();
  click("图形按钮1");
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].text, "您确定要保存[可口可乐]吗？");
  EXPECT_EQ(box.shown[0].title, "温馨提示：");
  EXPECT_EQ(box.shown[0].buttons, Buttons::YesNo);
  EXPECT_EQ(toast.last_text(), "保存成功！");
  // Name, price and discount flag are the user's changes; jhl2 7 and bz2 come from the other
  // window, jhj2 3 and fl2 饮料 are left as added, jsjf2 stays 启用 and spzt2 reads 禁用.
  EXPECT_EQ(stored(id, "pm2,xsj2,jhl2,bz2,spzt2,jsjf2,yxdz2,jhj2,fl2"),
            "可口可乐|6.50|7|另一窗口的备注|禁用|启用|禁用|3|饮料");
  // The panel and the list row show the stored row again.
  EXPECT_EQ(text("编辑框6"), "7");
  EXPECT_EQ(text("编辑框14"), "另一窗口的备注");
  EXPECT_EQ(column(2), QStringList({"可口可乐"}));
  EXPECT_EQ(column(3), QStringList({"禁用"}));

  // A stock typed by the user is a change of its own and is stored.
  edit("编辑框6")->set_text(QString("20"));
  click("图形按钮1");
  EXPECT_EQ(stored(id, "jhl2"), "20");
}

// Calls update_changed_goods directly with the loaded row as both the old and the new row.
TEST_F(ProductManagerTest, AnUnchangedSaveStillTellsWhetherTheRowIsThere) {
  const std::string id = add_goods("6901", "可乐");
  const GoodsRow loaded = goods_by_id(store_db, id)->front();
  // Nothing changed, yet the call reports success because the row is still there.
  EXPECT_TRUE(update_changed_goods(store_db, loaded, loaded).ok);
  GoodsRow no_id = loaded;
  // An id that is no plain number matches no row, so the rename reports failure.
  no_id.id = "1 or 1=1";
  no_id.name = "改名";
  EXPECT_FALSE(update_changed_goods(store_db, loaded, no_id).ok);
  tdb.exec("delete from spzj");
  // An unchanged save of a vanished row reports failure and inserts nothing, as the count below
  // shows.
  EXPECT_FALSE(update_changed_goods(store_db, loaded, loaded).ok);
  EXPECT_EQ(count("spzj"), "0");
}

TEST_F(ProductManagerTest, RefusedAndFailedSaves) {
  const std::string id = add_goods("6901", "可乐");
  open();
  struct Case {
    const char* what;
    std::function<void()> prepare;
    bool asked;
    const char* toast;
  };
  // asked tells whether the yes/no box must appear; "-" as the toast means none was shown after
  // the reset in the loop.
  const Case kCases[] = {
      {"no goods shown", [] {}, false, kChooseGoods},
      {"a barcode typed into the empty panel",
       [&] { edit("编辑框2")->set_text(QString("6901")); }, false, kChooseGoods},
      {"answered No",
       [&] {
         show(id);
         box.script({answer::kNo});
       },
       true, "-"},
      {"goods deleted meanwhile",
       [&] {
         show(id);
         tdb.exec("delete from spzj");
       },
       true, "保存失败！"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    box.shown.clear();
    c.prepare();
    // The rename every case tries; no case may store it.
    edit("编辑框3")->set_text(QString("改名"));
    // Puts a known toast first, so last_text shows whether the click raised a new one.
    toast.show("-");
    click("图形按钮1");
    EXPECT_EQ(box.shown.size(), c.asked ? 1u : 0u);
    EXPECT_EQ(toast.last_text(), c.toast);
    EXPECT_EQ(count("spzj", "pm2='改名'"), "0");
  }
  // After the last case the panel still holds the name typed for the failed save.
  EXPECT_EQ(text("编辑框3"), "改名");  // a failed save keeps the panel
}

TEST_F(ProductManagerTest, DeletesTheShownGoodsOnly) {
  const std::string a = add_goods("6901", "可乐");
  // a and b share a name, so deleting b must go by id, not by name.
  const std::string b = add_goods("6902", "可乐");
  const std::string c = add_goods("6903", "雪碧");
  open();
  show(b);
  box.script({answer::kYes});
  click("图形按钮2");
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].text, "您确定要删除这个商品吗？");
  EXPECT_EQ(box.shown[0].title, "温馨提示：");
  EXPECT_EQ(toast.last_text(), "恭喜！删除成功！");
  EXPECT_EQ(tdb.scalar("select group_concat(tm2 order by tm2) from spzj"), "6901,6903");
  EXPECT_EQ(column(1), QStringList({"6901", "6903"}));
  // Deleting the shown goods removes its row from the list and empties the panel.
  EXPECT_EQ(panel(), "|||||||||||||||||");

  struct Case {
    const char* what;
    std::function<void()> prepare;
    bool asked;
    const char* toast;
  };
  const Case kCases[] = {
      {"no goods shown", [] {}, false, "-"},
      {"answered No", [&] { show(a); box.script({answer::kNo}); }, true, "-"},
      {"empty name box", [&] { show(a); edit("编辑框3")->set_text(QString()); }, true, "-"},
      {"deleted meanwhile",
       [&] {
         show(c);
         // c is shown, then deleted from the table, so the confirmed delete finds no row and
         // reports failure.
         tdb.exec("delete from spzj where spzjid2=" + c);
       },
       true, "抱歉！删除失败！"},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.what);
    box.shown.clear();
    k.prepare();
    toast.show("-");
    click("图形按钮2");
    EXPECT_EQ(box.shown.size(), k.asked ? 1u : 0u);
    EXPECT_EQ(toast.last_text(), k.toast);
    // a survives every case.
    EXPECT_EQ(count("spzj", "spzjid2=" + a), "1");
  }
}

TEST_F(ProductManagerTest, ABatchDeleteAsksTwiceAndReportsRowsItCouldNotDelete) {
  const std::string a = add_goods("6901", "可乐");
  const std::string b = add_goods("6902", "雪碧");
  const std::string c = add_goods("6903", "芬达");
  const std::string d = add_goods("6904", "美年达");
  open();

  // Declining at the first or the second question leaves all four goods and shows no toast; the
  // number of boxes equals the number of answers given.
  for (std::vector<int> answers : {std::vector<int>{answer::kNo},
                                   std::vector<int>{answer::kYes, answer::kNo}}) {
    box.shown.clear();
    tick(a);
    for (int answer : answers) box.script({answer});
    toast.show("-");
    menu("删除选择的商品");
    EXPECT_EQ(box.shown.size(), answers.size());
    EXPECT_EQ(toast.last_text(), "-");
    EXPECT_EQ(count("spzj"), "4");
  }

  box.shown.clear();
  // The row a ticked by the loop must be unticked here, or the batch below would delete it too; 可乐
  // still listed afterwards shows it was.
  menu("取消");
  show(c);
  tick(b);
  tick(c);
  // b is gone before the batch runs, so only c can be deleted and one failure is reported.
  tdb.exec("delete from spzj where spzjid2=" + b);  // another till was quicker
  box.script({answer::kYes, answer::kYes});
  menu("删除选择的商品");
  ASSERT_EQ(box.shown.size(), 2u);
  EXPECT_EQ(box.shown[0].text, "确定将选择的产品删除吗？");
  EXPECT_EQ(box.shown[1].text, "再次确认下，误操作自行承担后果！不删除请取消！");
  EXPECT_EQ(box.shown[1].title, "温馨提示：");
  EXPECT_EQ(toast.last_text(), "有1个商品删除失败！");
  // Both ticked rows leave the list, the one that failed included.
  EXPECT_EQ(column(2), QStringList({"可乐", "美年达"}));
  EXPECT_EQ(panel(), "|||||||||||||||||");  // the shown goods was among them

  tick(d);
  box.script({answer::kYes, answer::kYes});
  menu("删除选择的商品");
  // With every ticked row deleted, the toast reports success.
  EXPECT_EQ(toast.last_text(), "批量删除商品成功！");
  EXPECT_EQ(column(2), QStringList({"可乐"}));
}

// The tick items themselves are the shared ones (window_parts_test).
TEST_F(ProductManagerTest, TheMenuTicksTheGoodsList) {
  add_goods("6901", "可乐");
  add_goods("6902", "雪碧");
  open();
  // 全选 ticks every row and also checks 选择框1.
  menu("全选");
  EXPECT_EQ(ticks(), std::vector<bool>({true, true}));
  EXPECT_TRUE(control<QCheckBox>(*window, "选择框1")->isChecked());
}

TEST_F(ProductManagerTest, DraggingTicksEveryRowPassedAndHighlightsTheRun) {
  for (const char* code : {"1", "2", "3", "4", "5"}) add_goods(code, std::string("货") + code);
  open();
  // A move with no button down ticks nothing.
  move_to(2, Qt::NoButton);  // no button is down: nothing
  EXPECT_EQ(ticks(), std::vector<bool>(5, false));

  // The press on row 1 starts a run; each move with the button held ticks and selects the rows
  // from there to the row under the pointer.
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, centre(1));
  move_to(1);
  move_to(2);
  move_to(3);
  EXPECT_EQ(ticks(), std::vector<bool>({false, true, true, true, false}));
  EXPECT_EQ(selected(), std::vector<bool>({false, true, true, true, false}));
  // Moving back shrinks the selection to rows 1 to 2, but the ticks already made stay.
  move_to(2);  // back towards the start: the run shrinks, the ticks stay
  EXPECT_EQ(selected(), std::vector<bool>({false, true, true, false, false}));
  move_to(1);
  EXPECT_EQ(selected(), std::vector<bool>({false, true, false, false, false}));
  EXPECT_EQ(ticks(), std::vector<bool>({false, true, true, true, false}));
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, centre(1));
  // The move still reports the left button held, so the window goes by the release it saw rather
  // than by the event's button state.
  move_to(4);  // after the release a move ticks nothing
  EXPECT_EQ(ticks(), std::vector<bool>({false, true, true, true, false}));

  // Upwards from the start row.
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, centre(4));
  move_to(4);
  move_to(3);
  // Jumping from row 3 to row 0 ticks rows 0 and 4, the only ones not ticked yet, so all five end
  // up ticked.
  move_to(0);
  EXPECT_EQ(ticks(), std::vector<bool>({true, true, true, true, true}));
  // A hover with no button leaves the selection of the start row as it was.
  move_to(4, Qt::NoButton);  // the button is no longer down
  EXPECT_EQ(selected()[4], true);
}

TEST_F(ProductManagerTest, SearchesMatchWholeBarcodesOrPartsOfNames) {
  add_goods("6901", "可乐");
  add_goods("69%1", "100%果汁");
  add_goods("6901", "可口可乐");
  add_goods("7001", "雪碧");
  open();
  struct Case {
    const char* kind;
    const char* text;
    QStringList names;
  };
  // A barcode search matches the whole barcode, with % and _ taken literally; a name search
  // matches any part of the name, and an empty search lists every goods in insertion order.
  const Case kCases[] = {
      {"条码查找", "6901", {"可乐", "可口可乐"}},
      {"条码查找", "69%1", {"100%果汁"}},  // % matches only itself
      {"条码查找", "69_1", {}},
      {"品名查找", "可乐", {"可乐", "可口可乐"}},
      {"品名查找", "%", {"100%果汁"}},
      {"品名查找", "", {"可乐", "100%果汁", "可口可乐", "雪碧"}},
      {"条码查找", "", {"可乐", "100%果汁", "可口可乐", "雪碧"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.text);
    combo("组合框1")->setCurrentText(c.kind);
    edit("编辑框1")->set_text(QString(c.text));
    click("图形按钮6");
    EXPECT_EQ(column(2), c.names);
    // Every search clears the search box.
    EXPECT_EQ(text("编辑框1"), "");
  }
  combo("组合框1")->setCurrentText("品名查找");
  edit("编辑框1")->set_text(QString("雪"));
  // 按钮1 searches the same way as 图形按钮6.
  click("按钮1");
  EXPECT_EQ(column(2), QStringList({"雪碧"}));
}

// The whole goods list, and a search over it, are read apart on a connection
// of their own: the window thread's store connection sends nothing for them
// (it stays free for a sale or a look-up meanwhile), and the rows listed are
// the table's.
TEST_F(ProductManagerTest, TheListAndItsSearchesAreReadOnAConnectionOfTheirOwn) {
  const QString a = QString::fromStdString(add_goods("6901", "可乐"));
  const QString b = QString::fromStdString(add_goods("6902", "雪碧", "3", "禁用"));
  const QString c = QString::fromStdString(add_goods("7001", "可口可乐"));
  const DbHandle store = store_db.get();
  // The count of statements sent on the window thread's store connection before the window opens.
  const std::uint64_t sent = store->statements_sent();
  open();
  EXPECT_EQ(column(0), QStringList({a, b, c}));
  EXPECT_EQ(column(1), QStringList({"6901", "6902", "7001"}));
  EXPECT_EQ(column(2), QStringList({"可乐", "雪碧", "可口可乐"}));
  EXPECT_EQ(column(3), QStringList({"启用", "禁用", "启用"}));
  struct Case {
    int kind;  // the entry of "组合框1": barcode, name
    const char* text;
    QStringList ids;
  };
  const Case kCases[] = {{1, "可", {a, c}}, {0, "6902", {b}}, {0, "", {a, b, c}}};
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.text);
    combo("组合框1")->setCurrentIndex(k.kind);
    edit("编辑框1")->set_text(QString::fromUtf8(k.text));
    click("按钮1");
    EXPECT_EQ(column(0), k.ids);
  }
  // Opening and three searches leave that count unchanged.
  EXPECT_EQ(store->statements_sent(), sent);
}

// The search goes by the kind chosen, whatever the caption of its entry reads.
TEST_F(ProductManagerTest, TheSearchKindIsTheOneChosenWhateverItsCaptionReads) {
  add_goods("6901", "可乐");
  add_goods("7001", "雪碧");
  open();
  QComboBox* kind = combo("组合框1");
  // The captions change, so a search chosen by caption text would no longer match either kind.
  kind->setItemText(0, "按条码");
  kind->setItemText(1, "按品名");
  struct Case {
    int index;
    const char* text;
    QStringList names;
  };
  const Case kCases[] = {{0, "7001", {"雪碧"}}, {1, "可", {"可乐"}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    kind->setCurrentIndex(c.index);
    edit("编辑框1")->set_text(QString(c.text));
    click("图形按钮6");
    EXPECT_EQ(column(2), c.names);
  }
}

TEST_F(ProductManagerTest, TheGoodsListFitsItsColumnsWithoutScrollingSideways) {
  // A long barcode and name, which would need the widest columns.
  add_goods("6901234567890", "农夫山泉天然饮用水五百五十毫升装", "10");
  open();
  // Column widths are only settled once the window is exposed.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  QHeaderView* header = list->header();
  int total = 0;
  for (int c = 0; c < header->count(); ++c) total += header->sectionSize(c);
  // The sections together fit in the viewport, so no sideways scrolling is needed.
  EXPECT_LE(total, list->viewport()->width());
  EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
  // The name has the room the other columns leave.
  for (int c : {0, 1, 3}) EXPECT_GT(header->sectionSize(2), header->sectionSize(c)) << c;
}

TEST_F(ProductManagerTest, StockMovesUseTheStoredStockAndShowTheResult) {
  const std::string id = add_goods("6901", "可乐", "10");
  open();
  show(id);
  // The table's stock drops from 10 to 7 while the panel still shows 10.
  tdb.exec("update spzj set jhl2='7'");  // sold at the till meanwhile
  edit("编辑框7")->set_text(QString("5"));
  click("图形按钮5");
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].text, "您确定要给商品[可乐]加库存吗？");
  EXPECT_EQ(toast.last_text(), "商品库存增加成功！");
  // 7 + 5 = 12, from the stored stock; the shown 10 would have given 15.
  EXPECT_EQ(stored(id, "jhl2"), "12");
  EXPECT_EQ(text("编辑框6"), "12");
  EXPECT_EQ(text("编辑框7"), "");
  EXPECT_EQ(text("ID1").toStdString(), id);

  edit("编辑框7")->set_text(QString("2"));
  click("图形按钮4");
  EXPECT_EQ(toast.last_text(), "商品库存扣除成功！");
  // 12 - 2 = 10.
  EXPECT_EQ(text("编辑框6"), "10");
  // One kccx row per move, the stock in as 5 and the stock out as -2.
  EXPECT_EQ(tdb.scalar("select group_concat(jhkc8 order by kccxid8) from kccx"), "5,-2");

  // A barcode typed into an emptied panel names no goods.
  box.shown.clear();
  tdb.exec("delete from spzj");
  // The goods are gone, so showing them empties the panel.
  show(id);
  edit("编辑框2")->set_text(QString("6901"));
  edit("编辑框7")->set_text(QString("5"));
  click("图形按钮5");
  // The typed barcode does not name goods, so no confirmation is asked.
  EXPECT_TRUE(box.shown.empty());
  EXPECT_EQ(toast.last_text(), kChooseGoods);
}

// "ID1" and the three flag boxes only show what the panel holds: whatever
// is written into them, a save, a stock move and a delete go to the goods
// shown, with the flags it was shown with.
TEST_F(ProductManagerTest, TheHiddenBoxesAreNeverReadBack) {
  struct Action {
    const char* what;
    std::function<void()> act;
    const char* toast;
    // For example "改名|10|启用|启用|启用" after the save; the flags stay 启用 whatever the hidden boxes
    // were set to.
    const char* shown_after;  // name|stock|flags of the goods shown; "" once deleted
  };
  const Action kActions[] = {
      {"save", [&] { edit("编辑框3")->set_text(QString("改名")); click("图形按钮1"); },
       "保存成功！", "改名|10|启用|启用|启用"},
      {"stock in", [&] { edit("编辑框7")->set_text(QString("5")); click("图形按钮5"); },
       "商品库存增加成功！", "可乐|15|启用|启用|启用"},
      {"delete", [&] { click("图形按钮2"); }, "恭喜！删除成功！", ""},
  };
  // Two variants: the hidden boxes point at the other goods with 禁用 flags, or are emptied.
  for (const bool other_id : {true, false}) {
    for (const Action& a : kActions) {
      SCOPED_TRACE(std::string(a.what) + (other_id ? ", another id written" : ", emptied"));
      // Dropping the window before the table is cleared means every pass opens onto fresh rows.
      window.reset();
      tdb.exec("delete from spzj");
      const std::string shown = add_goods("6901", "可乐");
      const std::string other = add_goods("6902", "雪碧");
      open();
      show(shown);
      // ID1 gets the other goods' id or nothing, before any action runs.
      edit("ID1")->set_text(other_id ? other : std::string());
      for (const char* flag : {"商品状态", "计算积分", "允许打折"})
        edit(flag)->set_text(QString(other_id ? "禁用" : ""));
      a.act();
      EXPECT_EQ(toast.last_text(), a.toast);
      EXPECT_EQ(stored(shown, "pm2,jhl2,spzt2,jsjf2,yxdz2"), a.shown_after);
      // The other goods is never touched: name, stock 10 and all flags 启用.
      EXPECT_EQ(stored(other, "pm2,jhl2,spzt2,jsjf2,yxdz2"), "雪碧|10|启用|启用|启用");
    }
  }
}

// Its spin buttons and price peek are the editors' shared ones
// (goods_form_test); here only that they steer this window's boxes.
TEST_F(ProductManagerTest, SpinButtonsFlagsAndThePricePeek) {
  open();
  // The "下" button of 调节器3 leaves 编辑框12 at "0" on an empty panel.
  control<QToolButton>(*control<QWidget>(*window, "调节器3"), "下")->click();
  EXPECT_EQ(text("编辑框12"), "0");

  radio("单选框2")->click();
  radio("单选框3")->click();
  // Clicking 单选框2 and 单选框3 writes 禁用 into the first two flag boxes, while the third stays 启用 with
  // 单选框6 checked.
  EXPECT_EQ(text("商品状态") + text("计算积分") + text("允许打折"), "禁用禁用启用");
  EXPECT_TRUE(radio("单选框2")->isChecked());
  EXPECT_TRUE(radio("单选框3")->isChecked());
  EXPECT_TRUE(radio("单选框6")->isChecked());

  TextBox* price = edit("编辑框4");
  auto* peek = control<QPushButton>(*window, "图形按钮3");
  // While 图形按钮3 is held the price shows in plain text; on release it is masked again.
  QTest::mousePress(peek, Qt::LeftButton);
  EXPECT_EQ(price->echoMode(), QLineEdit::Normal);
  QTest::mouseRelease(peek, Qt::LeftButton);
  EXPECT_EQ(price->echoMode(), QLineEdit::Password);
}

}  // namespace
}  // namespace kasvel
