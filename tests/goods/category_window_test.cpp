/*
 * Tests the window for adding and batch-deleting goods categories, and the window for adding
 * suppliers, on top of the shared goods fixture. The category fixture sets a shop name and three
 * categories before building the window, because both the title and the list are read during its
 * first reads. Rows are ticked in column 0, menu items are triggered by their text, and
 * confirmations come from answers scripted on the fixture's message box. Outcomes are read from
 * the toast's last text, from table counts and from the reloaded list.
 */
#include "category_window.h"
#include "first_read.h"
#include "goods_fixture.h"
#include "shop_settings.h"
#include "supplier_window.h"
#include "text_box.h"

#include <QCheckBox>
#include <QMenu>
#include <QSignalSpy>
#include <QTreeWidget>

namespace kasvel {
namespace {

using namespace test;

class CategoryWindowTest : public GoodsTest {
 protected:
  void SetUp() override {
    GoodsTest::SetUp();
    // Set before the window is built, because the title "好邻居超市   商品新增分类" is read from it.
    ShopSettings(tdb.run_dir()).set_shop_name("好邻居超市");
    // Listed in insert order, so rows 0, 1 and 2 are 饮料, 零食 and 日用品.
    tdb.exec("insert into spflxz (spflmc3) values ('饮料'), ('零食'), ('日用品')");
    window = std::make_unique<CategoryWindow>(services);
    window->show();
    run_first_reads(*window);
    list = control<QTreeWidget>(*window, "超级列表框1");
  }
  void TearDown() override {
    window.reset();
    GoodsTest::TearDown();
  }

  // Column 1 holds the name; column 0 holds the id and the tick box.
  QStringList names() const {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(1);
    return out;
  }
  void tick(int row) { list->topLevelItem(row)->setCheckState(0, Qt::Checked); }
  std::vector<bool> ticks() const {
    std::vector<bool> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      out.push_back(list->topLevelItem(i)->checkState(0) == Qt::Checked);
    return out;
  }
  void menu(const char* item) {
    // Triggers the first action of the menu named "菜单" whose text matches exactly; an unmatched
    // text fails the test rather than doing nothing.
    for (QAction* action : control<QMenu>(*window, "菜单")->actions())
      if (action->text() == item) return action->trigger();
    ADD_FAILURE() << "no menu item " << item;
  }
  void add(const QString& name) {
    // Fills edit box 1 and presses the add button, the same as a user entering a name.
    control<TextBox>(*window, "编辑框1")->set_text(name);
    control<QPushButton>(*window, "图形按钮1")->click();
  }

  std::unique_ptr<CategoryWindow> window;
  QTreeWidget* list = nullptr;
};

TEST_F(CategoryWindowTest, ListsTheCategoriesWithTheirIds) {
  EXPECT_EQ(window->objectName(), "CategoryWindow");
  EXPECT_EQ(window->size(), QSize(626, 400));
  EXPECT_EQ(window->windowTitle(), "好邻居超市   商品新增分类");
  EXPECT_EQ(list->headerItem()->text(0), "ID");
  EXPECT_EQ(list->headerItem()->text(1), "分类名称");
  EXPECT_EQ(names(), QStringList({"饮料", "零食", "日用品"}));
  EXPECT_EQ(list->topLevelItem(0)->text(0).toStdString(),
            tdb.scalar("select min(spflxzid3) from spflxz"));
  EXPECT_EQ(ticks(), std::vector<bool>({false, false, false}));
  EXPECT_TRUE(window->findChild<QPushButton*>("按钮4"));
  EXPECT_TRUE(window->findChild<QCheckBox*>("选择框1"));
}

TEST_F(CategoryWindowTest, AddsANameWithoutReloadingItsOwnList) {
  QSignalSpy added(window.get(), &CategoryWindow::category_added);
  // A name that already exists is still added, so 饮料 ends up stored twice.
  add("饮料");
  EXPECT_EQ(toast.last_text(), "恭喜！添加成功！");
  EXPECT_EQ(count("spflxz", "spflmc3='饮料'"), "2");
  EXPECT_EQ(control<TextBox>(*window, "编辑框1")->text(), "");
  EXPECT_EQ(added.count(), 1);
  // category_added is emitted once, but the window's own list stays at the 3 rows it loaded.
  EXPECT_EQ(names().size(), 3);

  // An empty name is refused before any insert.
  add("");
  EXPECT_EQ(toast.last_text(), "数据不得为空！");
  add("零食😀");
  // A failed insert leaves the text in the box and emits nothing.
  EXPECT_EQ(toast.last_text(), "添加失败！");
  EXPECT_EQ(control<TextBox>(*window, "编辑框1")->text(), "零食😀");
  EXPECT_EQ(added.count(), 1);
  // 3 initial rows plus the one accepted 饮料.
  EXPECT_EQ(count("spflxz"), "4");
}

// The tick items themselves are the shared ones (window_parts_test).
TEST_F(CategoryWindowTest, TheMenuTicksTheCategoryList) {
  menu("全选");
  EXPECT_EQ(ticks(), std::vector<bool>({true, true, true}));
  EXPECT_TRUE(control<QCheckBox>(*window, "选择框1")->isChecked());
}

TEST_F(CategoryWindowTest, ABatchDeleteAsksTwiceAndDeletesOnlyTheTickedRows) {
  // A goods row in category 饮料, to show that deleting the category leaves the goods row as it was.
  add_goods("690", "可乐");  // category 饮料
  tick(0);
  tick(2);
  // Two answers are scripted because the delete asks twice before acting.
  box.script({answer::kYes, answer::kYes});
  menu("删除选择的分类");
  ASSERT_EQ(box.shown.size(), 2u);
  EXPECT_EQ(box.shown[0].text, "确定将选择的分类删除吗？");
  EXPECT_EQ(box.shown[1].text, "再次确认下，误操作自行承担后果！不删除请取消！");
  EXPECT_EQ(box.shown[1].title, "温馨提示：");
  EXPECT_EQ(box.shown[1].buttons, Buttons::YesNo);
  EXPECT_EQ(toast.last_text(), "批量删除分类成功！");
  // Rows 0 and 2 (饮料 and 日用品) are gone and the list is reloaded.
  EXPECT_EQ(names(), QStringList({"零食"}));
  EXPECT_EQ(tdb.scalar("select fl2 from spzj"), "饮料");
}

// A ticked row deletes the category it was listed from, whatever its id
// cell shows: here the first two rows show each other's ids.
TEST_F(CategoryWindowTest, ATickedRowDeletesItsOwnCategoryWhateverItsIdCellShows) {
  QTreeWidgetItem* first = list->topLevelItem(0);
  QTreeWidgetItem* second = list->topLevelItem(1);
  const QString first_id = first->text(0);
  // Swaps the two rows' id cells, so ticking row 0 shows the id of 零食.
  first->setText(0, second->text(0));
  second->setText(0, first_id);
  tick(0);
  box.script({answer::kYes, answer::kYes});
  menu("删除选择的分类");
  // 饮料, the ticked row's own category, is deleted, not the category whose id the cell shows.
  EXPECT_EQ(names(), QStringList({"零食", "日用品"}));
}

TEST_F(CategoryWindowTest, AnswersOtherThanYesDeleteNothing) {
  struct Case {
    std::vector<int> answers;
    size_t asked;
  };
  // A No to the first question ends after one question; a Yes then No ends after two.
  const Case kCases[] = {{{answer::kNo}, 1}, {{answer::kYes, answer::kNo}, 2}};
  for (const Case& c : kCases) {
    box.shown.clear();
    // Ticking the same row again in the second case changes nothing.
    tick(0);
    for (int a : c.answers) box.script({a});
    // A sentinel toast: if it is still last afterwards, the delete showed no toast of its own.
    toast.show("-");
    menu("删除选择的分类");
    EXPECT_EQ(box.shown.size(), c.asked);
    EXPECT_EQ(toast.last_text(), "-");
    EXPECT_EQ(count("spflxz"), "3");
  }
}

TEST_F(CategoryWindowTest, NothingTickedStillReportsAndReloads) {
  // Inserted after the list loaded, so it appears only if the delete reloads the list.
  tdb.exec("insert into spflxz (spflmc3) values ('文具')");
  box.script({answer::kYes, answer::kYes});
  menu("删除选择的分类");
  EXPECT_EQ(toast.last_text(), "批量删除分类成功！");
  EXPECT_EQ(names(), QStringList({"饮料", "零食", "日用品", "文具"}));
}

TEST_F(CategoryWindowTest, RowsThatCouldNotBeDeletedAreReported) {
  tick(0);
  tick(1);
  tick(2);
  // Another till deleted one of them meanwhile.
  tdb.exec("delete from spflxz where spflmc3='零食'");
  box.script({answer::kYes, answer::kYes});
  menu("删除选择的分类");
  // The two remaining deletes succeed; the toast counts the one failure and the reloaded list is
  // empty.
  EXPECT_EQ(toast.last_text(), "有1个分类删除失败！");
  EXPECT_EQ(count("spflxz"), "0");
  EXPECT_EQ(names(), QStringList());
}

class SupplierWindowTest : public GoodsTest {
 protected:
  void SetUp() override {
    GoodsTest::SetUp();
    ShopSettings(tdb.run_dir()).set_shop_name("好邻居超市");
    owned = std::make_unique<SupplierWindow>(services);
    // Shown without running first reads.
    owned->show();
  }
  void TearDown() override {
    owned.reset();
    GoodsTest::TearDown();
  }
  void add(const char* button, const QString& name) {
    control<TextBox>(window(), "编辑框1")->set_text(name);
    // Adds through whichever button name is passed; both 图形按钮1 and 按钮4 are used.
    control<QPushButton>(window(), button)->click();
  }
  SupplierWindow& window() { return *owned; }
  std::unique_ptr<SupplierWindow> owned;
};

TEST_F(SupplierWindowTest, AddsTheNameAndClosesItself) {
  EXPECT_EQ(window().objectName(), "SupplierWindow");
  EXPECT_EQ(window().size(), QSize(481, 180));
  EXPECT_EQ(window().windowTitle(), "好邻居超市   新增供货商");
  QSignalSpy added(&window(), &SupplierWindow::supplier_added);
  add("图形按钮1", "可乐公司");
  EXPECT_EQ(toast.last_text(), "恭喜！添加成功！");
  EXPECT_EQ(tdb.scalar("select ghsmc4 from spghs"), "可乐公司");
  EXPECT_EQ(added.count(), 1);
  // A successful add closes the dialog with an Accepted result.
  EXPECT_FALSE(window().isVisible());
  EXPECT_EQ(window().result(), QDialog::Accepted);
}

TEST_F(SupplierWindowTest, RefusedAndFailedNamesKeepTheWindowOpen) {
  struct Case {
    QString name;
    const char* toast;
  };
  const Case kCases[] = {{"", "数据不得为空！"}, {"可乐😀", "添加失败！"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.toast);
    // On a refused or failed add the dialog stays open and keeps the typed name.
    add("按钮4", c.name);
    EXPECT_EQ(toast.last_text(), c.toast);
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(control<TextBox>(window(), "编辑框1")->text(), c.name);
  }
  // No supplier row was written by either case.
  EXPECT_EQ(count("spghs"), "0");
}

}  // namespace
}  // namespace kasvel
