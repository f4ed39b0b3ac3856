/*
 * Drives the product-edit window. A barcode typed into 编辑框2 and looked up with 按钮2 loads one spzj
 * row into the boxes, and later saves and stock moves write back to that row by the id held when
 * it was loaded. SetUp seeds category and supplier names where one name is a prefix of another, so
 * the tests can tell exact selection apart from prefix matching. The tests cover which columns a
 * save writes, how stock moves are logged in kccx, that the hidden boxes are never read back, and
 * the barcode pictures written under run_dir()/tiaomatel. add_goods, count, toast, box and opener
 * come from the GoodsTest fixture.
 */
#include "goods_fixture.h"
#include "product_edit_window.h"
#include "shop_settings.h"
#include "text_box.h"

#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <set>

namespace kasvel {
namespace {

using namespace test;
namespace fs = std::filesystem;

// Lists every entry below folder, subdirectories included, as paths relative to folder;
// UnsafeCodesGetNoPictureFile relies on an empty folder listing only "sub".
std::set<std::string> files_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.insert(fs::relative(entry.path(), folder).string());
  return names;
}

class ProductEditTest : public GoodsTest {
 protected:
  void SetUp() override {
    GoodsTest::SetUp();
    ShopSettings(tdb.run_dir()).set_shop_name("好邻居超市");
    // Each shorter name is also the start of the name inserted before it.
    tdb.exec("insert into spflxz (spflmc3) values ('饮料类'), ('饮料'), ('零食')");
    tdb.exec("insert into spghs (ghsmc4) values ('可乐公司分部'), ('可乐公司')");
    window = std::make_unique<ProductEditWindow>(services);
    window->show();
  }
  void TearDown() override {
    window.reset();
    GoodsTest::TearDown();
  }

  QString text(const char* name) { return text_of(*window, name); }
  TextBox* edit(const char* name) { return control<TextBox>(*window, name); }
  QComboBox* combo(const char* name) { return control<QComboBox>(*window, name); }
  QRadioButton* radio(const char* name) { return control<QRadioButton>(*window, name); }
  QPushButton* button(const char* name) { return control<QPushButton>(*window, name); }
  void click(const char* name) { button(name)->click(); }
  // 按钮2 looks up the barcode typed into 编辑框2.
  void load(const char* barcode) {
    edit("编辑框2")->set_text(QString(barcode));
    click("按钮2");
  }
  std::string stored(const std::string& id, const std::string& columns) {
    return tdb.scalar("select concat_ws('|'," + columns + ") from spzj where spzjid2=" + id);
  }
  // Every box of a goods row, joined.
  QString boxes() {
    // Eighteen fields in this order; 编辑框5 (the quantity for a stock move) and 编辑框9 are left out,
    // and ID1 comes last.
    QStringList out;
    for (const char* name : {"编辑框2", "编辑框1", "编辑框3", "编辑框4", "组合框1", "编辑框6",
                             "编辑框7", "编辑框8", "组合框2", "编辑框10", "编辑框11",
                             "编辑框12", "编辑框13", "编辑框14", "商品状态", "计算积分",
                             "允许打折", "ID1"})
      out << text(name);
    return out.join('|');
  }
  // Folder that barcode pictures are written to; the window writes nothing when it is absent.
  fs::path pictures() const { return tdb.run_dir() / "tiaomatel"; }

  std::unique_ptr<ProductEditWindow> window;
};

TEST_F(ProductEditTest, OpensEmptyWithTheStockButtonsOff) {
  EXPECT_EQ(window->objectName(), "ProductEditWindow");
  EXPECT_EQ(window->size(), QSize(812, 584));
  EXPECT_EQ(window->windowTitle(), "好邻居超市   产品管理");
  // On open, the fourteen visible fields are empty, the three flag boxes hold 启用 and ID1 is empty.
  EXPECT_EQ(boxes(), "||||||||||||||启用|启用|启用|");
  // The two stock buttons stay off until a goods is loaded.
  EXPECT_FALSE(button("按钮4")->isEnabled());
  EXPECT_FALSE(button("按钮5")->isEnabled());
  EXPECT_TRUE(button("按钮6")->isEnabled());
  for (const char* name : {"按钮1", "按钮2", "按钮3", "图形按钮1", "图形按钮2", "图形按钮3",
                           "图形按钮4", "图形按钮5", "图形按钮6", "图形按钮7"})
    EXPECT_TRUE(button(name)->isEnabled()) << name;
  // The lists are filled by a load, not when the window opens.
  EXPECT_EQ(combo("组合框1")->count(), 0);
  EXPECT_EQ(combo("组合框2")->count(), 0);
  EXPECT_TRUE(edit("ID1")->isHidden());
  for (const char* name : {"单选框1", "单选框4", "单选框6"}) EXPECT_TRUE(radio(name)->isChecked());
  EXPECT_EQ(control<QLabel>(*window, "图片框1")->geometry(), QRect(232, 568, 288, 104));
  EXPECT_EQ(edit("编辑框5")->text(), "");
}

TEST_F(ProductEditTest, LoadsTheFirstGoodsCarryingTheWholeBarcode) {
  // The first row inserted for 6901 is the one expected below; the second row with the same
  // barcode is not loaded.
  const std::string first = add_goods("6901", "可乐", "10", "停售");
  add_goods("6901", "可口可乐");
  const std::string pattern = add_goods("69%1", "百分百果汁");
  const std::string upper = add_goods("AB12", "进口水");
  tdb.exec("update spzj set pym2='KL', kcsx2='100', kcxx2='5', scq2='2016-08-01', bzq2='365', "
           "bz2='备注', yxdz2='禁用' where spzjid2=" + first);
  load("6901");
  // Boxes in boxes() order: 3, 5, 饮料, 可乐公司 and 4.5 come from add_goods defaults; the rest come
  // from the update above. ID1 ends the string with the row id.
  EXPECT_EQ(boxes(), QString("6901|可乐|3|5|饮料|10|KL|100|可乐公司|5|2016-08-01|365|4.5|备注|"
                             "禁用|启用|禁用|%1")
                         .arg(QString::fromStdString(first)));
  EXPECT_TRUE(radio("单选框2")->isChecked());
  EXPECT_FALSE(radio("单选框1")->isChecked());
  EXPECT_TRUE(radio("单选框4")->isChecked());
  EXPECT_TRUE(radio("单选框5")->isChecked());
  EXPECT_EQ(items(combo("组合框1")), QStringList({"饮料类", "饮料", "零食"}));
  EXPECT_EQ(combo("组合框1")->currentIndex(), 1);  // the exact name, not the first it begins
  EXPECT_EQ(items(combo("组合框2")), QStringList({"可乐公司分部", "可乐公司"}));
  EXPECT_EQ(combo("组合框2")->currentIndex(), 1);
  // Loading a goods turns both stock buttons on.
  EXPECT_TRUE(button("按钮4")->isEnabled());
  EXPECT_TRUE(button("按钮5")->isEnabled());

  // % and _ in a typed barcode match only themselves.
  load("69%1");
  // The "%" is taken literally, so the row whose barcode is exactly "69%1" is loaded.
  EXPECT_EQ(text("ID1").toStdString(), pattern);
  // The look-up ignores letter case; the box shows the stored code, so a
  // save does not change it.
  load("ab12");
  EXPECT_EQ(text("ID1").toStdString(), upper);
  EXPECT_EQ(text("编辑框2"), "AB12");
}

TEST_F(ProductEditTest, ABarcodeNoGoodsCarriesEmptiesTheBoxes) {
  const std::string id = add_goods("6901", "可乐", "10", "禁用");
  load("6901");
  edit("编辑框5")->set_text(QString("5"));
  // Neither code matches a row ("_" matches only itself). The typed code stays and every other box
  // empties, but the lists keep their three items.
  for (const char* missing : {"69_1", "0000"}) {
    SCOPED_TRACE(missing);
    load(missing);
    EXPECT_EQ(boxes(), QString("%1||||||||||||||启用|启用|启用|").arg(missing));
    EXPECT_EQ(combo("组合框1")->count(), 3);
    EXPECT_FALSE(button("按钮4")->isEnabled());
  }
  // With no goods loaded, a save and a stock move both toast kChooseGoods, show no confirm box,
  // and change neither spzj nor kccx.
  toast.show("-");
  click("按钮3");
  EXPECT_EQ(toast.last_text(), kChooseGoods);
  toast.show("-");
  click("图形按钮3");
  EXPECT_EQ(toast.last_text(), kChooseGoods);
  EXPECT_TRUE(box.shown.empty());
  EXPECT_EQ(stored(id, "tm2,jhl2"), "6901|10");
  EXPECT_EQ(count("kccx"), "0");
}

TEST_F(ProductEditTest, AStoredNameMissingFromTheListsIsKept) {
  const std::string id = add_goods("6901", "可乐");
  // Neither name is in its list: 可乐 would be a prefix of 可乐公司 but must not be matched to it.
  tdb.exec("update spzj set fl2='旧分类', ghs2='可乐'");
  load("6901");
  EXPECT_EQ(text("组合框1"), "旧分类");
  // An index of -1 shows the stored category is kept as plain text, not as a list item.
  EXPECT_EQ(combo("组合框1")->currentIndex(), -1);
  EXPECT_EQ(text("组合框2"), "可乐");
  edit("编辑框4")->set_text(QString("8"));
  click("按钮3");
  EXPECT_EQ(toast.last_text(), "保存成功！");
  // The save writes both names back unchanged, together with the new price.
  EXPECT_EQ(stored(id, "fl2,ghs2,xsj2"), "旧分类|可乐|8");
  EXPECT_EQ(text("组合框1"), "旧分类");
}

// A save writes only what the user changed, into the loaded row: another
// goods of the same barcode, a stock lowered by a sale and a remark changed
// elsewhere stay as they are.
TEST_F(ProductEditTest, ASaveWritesOnlyTheChangedColumnsOfTheLoadedRow) {
  const std::string other = add_goods("6902", "雪碧");
  const std::string id = add_goods("6901", "可乐", "10");
  load("6901");
  // Simulates another window changing the stock and the remark after the load.
  tdb.exec("update spzj set jhl2='7', bz2='别处的备注' where spzjid2=" + id);
  edit("编辑框2")->set_text(QString("6902"));  // now shared with other goods
  edit("编辑框4")->set_text(QString("6.50"));
  combo("组合框1")->setCurrentIndex(2);
  radio("单选框3")->click();
  click("图形按钮6");
  EXPECT_TRUE(box.shown.empty());
  EXPECT_EQ(toast.last_text(), "保存成功！");
  EXPECT_EQ(stored(id, "tm2,pm2,xsj2,fl2,jhl2,bz2,spzt2,jsjf2,yxdz2"),
            "6902|可乐|6.50|零食|7|别处的备注|启用|禁用|启用");
  // The other goods with the now shared barcode 6902 keeps its own values.
  EXPECT_EQ(stored(other, "tm2,pm2,xsj2,fl2,jhl2"), "6902|雪碧|5|饮料|10");
  // The boxes show the saved row again, not the first goods of its barcode.
  EXPECT_EQ(text("ID1").toStdString(), id);
  // Reloaded by id, so the boxes show 可乐 with stock 7, not 雪碧, the first goods with barcode 6902.
  EXPECT_EQ(text("编辑框1"), "可乐");
  EXPECT_EQ(text("编辑框6"), "7");
  EXPECT_EQ(text("编辑框14"), "别处的备注");

  // A stock typed by the user is a change of its own and is stored.
  edit("编辑框6")->set_text(QString("20"));
  // 编辑框6 now differs from the stored 7, so 20 is written.
  click("按钮3");
  EXPECT_EQ(stored(id, "jhl2"), "20");
}

TEST_F(ProductEditTest, SavesWithoutALoadedGoodsOrOfAGoneGoodsFail) {
  add_goods("6901", "可乐");
  struct Case {
    const char* what;
    std::function<void()> prepare;
    const char* toast;
  };
  // The first three cases have no loaded goods to save; in the last, the loaded row was deleted,
  // so the save fails.
  const Case kCases[] = {
      {"nothing loaded", [&] { edit("编辑框2")->set_text(QString("6901")); }, kChooseGoods},
      {"cleared after a load", [&] { load("6901"); click("按钮1"); }, kChooseGoods},
      {"barcode box emptied", [&] { load("6901"); edit("编辑框2")->set_text(QString()); },
       kChooseGoods},
      {"deleted meanwhile", [&] { load("6901"); tdb.exec("delete from spzj"); }, "保存失败！"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    edit("编辑框1")->set_text(QString("改名"));
    toast.show("-");
    click("按钮3");
    EXPECT_EQ(toast.last_text(), c.toast);
    // No row ever takes the new name, whichever way the save was refused.
    EXPECT_EQ(count("spzj", "pm2='改名'"), "0");
  }
  // A refused save leaves the typed name in its box.
  EXPECT_EQ(text("编辑框1"), "改名");
}

TEST_F(ProductEditTest, ClearingEmptiesTheBoxesAndForgetsTheGoods) {
  add_goods("6901", "可乐", "10", "禁用");
  tdb.exec("update spzj set jsjf2='禁用'");
  load("6901");
  edit("编辑框5")->set_text(QString("5"));
  click("图形按钮1");
  // The 商品状态 box returns to 启用, while 计算积分 keeps the 禁用 it was loaded with.
  EXPECT_EQ(boxes(), "||||||||||||||启用|禁用|启用|");
  EXPECT_EQ(text("编辑框5"), "");
  EXPECT_TRUE(radio("单选框1")->isChecked());  // the pair shows its box
  EXPECT_TRUE(radio("单选框3")->isChecked());
  EXPECT_FALSE(button("按钮4")->isEnabled());
  EXPECT_FALSE(button("按钮6")->isEnabled());  // the stock box is empty
  // Clearing keeps the lists filled.
  EXPECT_EQ(items(combo("组合框1")), QStringList({"饮料类", "饮料", "零食"}));

  // The picture buttons do nothing at all without a barcode; the plain
  // stock buttons ask for goods.
  edit("编辑框5")->set_text(QString("5"));
  toast.show("-");
  click("图形按钮3");
  click("图形按钮4");
  EXPECT_EQ(toast.last_text(), "-");
  // Called directly with false, the move reaches the choose-goods toast that the picture buttons
  // never show.
  window->move_goods_stock(StockDirection::Increase, false);
  EXPECT_EQ(toast.last_text(), kChooseGoods);
  EXPECT_TRUE(box.shown.empty());
  EXPECT_EQ(count("kccx"), "0");
}

TEST_F(ProductEditTest, StockMovesUseTheStoredStockAndReloadTheRow) {
  add_goods("6901", "雪碧", "30");
  const std::string id = add_goods("6902", "可乐", "10");
  load("6902");
  // A move writes the stock alone: the code typed into the box is not
  // stored with it, and a price set in another window meanwhile stays.
  edit("编辑框2")->set_text(QString("6901"));
  // Stock changed elsewhere from 10 to 7, and price to 4.5, after the load.
  tdb.exec("update spzj set jhl2='7', xsj2='4.5' where spzjid2=" + id);  // elsewhere meanwhile
  edit("编辑框5")->set_text(QString("5"));
  click("图形按钮3");
  ASSERT_EQ(box.shown.size(), 1u);
  // 图形按钮3 asks for confirmation naming the goods before adding.
  EXPECT_EQ(box.shown[0].text, "您确定要给商品[可乐]加库存吗？");
  EXPECT_EQ(toast.last_text(), "商品库存增加成功！");
  // Adding 5 to the stored 7 gives 12 (not the shown 10 plus 5). tm2 stays 6902 although 6901 was
  // typed, and the price set elsewhere stays 4.5.
  EXPECT_EQ(stored(id, "concat(jhl2,'/',tm2,'/',xsj2)"), "12/6902/4.5");
  EXPECT_EQ(text("ID1").toStdString(), id);
  EXPECT_EQ(text("编辑框1"), "可乐");
  EXPECT_EQ(text("编辑框2"), "6902");
  EXPECT_EQ(text("编辑框6"), "12");
  // A move reloads the row by id and empties the quantity box.
  EXPECT_EQ(text("编辑框5"), "");

  edit("编辑框5")->set_text(QString("2"));
  click("按钮5");
  EXPECT_EQ(toast.last_text(), "商品库存扣除成功！");
  // 按钮5 deducts: 12 - 2 = 10.
  EXPECT_EQ(text("编辑框6"), "10");
  EXPECT_EQ(tdb.scalar("select group_concat(concat(sptm8,'/',jhkc8) order by kccxid8) from kccx"),
            "6902/5,6902/-2");
  // The goods whose barcode was typed into the box is untouched.
  EXPECT_EQ(tdb.scalar("select jhl2 from spzj where pm2='雪碧'"), "30");
}

// "ID1" and the three flag boxes only show the loaded goods: whatever is
// written into them, a save and a stock move go to the goods loaded, with
// the flags it was loaded with, and the boxes show it again afterwards.
TEST_F(ProductEditTest, TheHiddenBoxesAreNeverReadBack) {
  // Four passes: each action runs once with ID1 and the flag boxes overwritten by another id and
  // 禁用, and once with them emptied. The loaded row is reset to 可乐 with stock 10 before each load.
  const std::string loaded = add_goods("6901", "可乐");
  const std::string other = add_goods("6902", "雪碧");
  struct Action {
    const char* what;
    const char* quantity;
    const char* button;
    const char* toast;
    const char* loaded_after;  // name|stock|flags
  };
  const Action kActions[] = {
      {"save", "", "按钮3", "保存成功！", "改名|10|启用|启用|启用"},
      {"stock in", "5", "按钮4", "商品库存增加成功！", "可乐|15|启用|启用|启用"},
  };
  for (const bool other_id : {true, false}) {
    for (const Action& a : kActions) {
      SCOPED_TRACE(std::string(a.what) + (other_id ? ", another id written" : ", emptied"));
      tdb.exec("update spzj set pm2='可乐', jhl2='10' where spzjid2=" + loaded);
      load("6901");
      if (!*a.quantity) edit("编辑框1")->set_text(QString("改名"));
      edit("编辑框5")->set_text(QString(a.quantity));
      edit("ID1")->set_text(other_id ? other : std::string());
      for (const char* flag : {"商品状态", "计算积分", "允许打折"})
        edit(flag)->set_text(QString(other_id ? "禁用" : ""));
      toast.show("-");
      click(a.button);
      EXPECT_EQ(toast.last_text(), a.toast);
      // Either way the loaded row takes the change and keeps its 启用 flags, and the other row stays
      // exactly as it was.
      EXPECT_EQ(stored(loaded, "pm2,jhl2,spzt2,jsjf2,yxdz2"), a.loaded_after);
      EXPECT_EQ(stored(other, "pm2,jhl2,spzt2,jsjf2,yxdz2"), "雪碧|10|启用|启用|启用");
      // The boxes show the loaded goods again after the action.
      EXPECT_EQ(text("ID1").toStdString(), loaded);
      EXPECT_EQ(text("商品状态"), "启用");
    }
  }
}

TEST_F(ProductEditTest, EveryLoadShowsAndKeepsTheBarcodePicture) {
  // Without this folder no picture is written, as
  // WithoutThePictureFolderNothingIsWrittenOrReported shows.
  fs::create_directories(pictures());
  add_goods("6901234567892", "可乐");
  load("6901234567892");
  // Named after the barcode with a .jpg extension.
  const fs::path file = pictures() / "6901234567892.jpg";
  ASSERT_TRUE(fs::exists(file));
  std::ifstream in(file, std::ios::binary);
  char magic[2] = {};
  in.read(magic, 2);
  // The file begins with the bitmap signature "BM".
  EXPECT_EQ(std::string(magic, 2), "BM");
  QProcess zbar;
  // Reads the picture back with zbarimg, which must be on the PATH; it is allowed up to 60
  // seconds.
  zbar.start("zbarimg", {"-q", "--raw", "--nodbus", QString::fromStdString(file.string())});
  ASSERT_TRUE(zbar.waitForFinished(60000));
  EXPECT_EQ(zbar.readAllStandardOutput().trimmed(), "6901234567892");
  const QPixmap shown = control<QLabel>(*window, "图片框1")->pixmap();
  // The picture is shown at the label's 288 by 104 size.
  EXPECT_EQ(shown.size(), QSize(288, 104));

  // A code that is no goods' code still gets its picture.
  load("NOSUCH");
  EXPECT_TRUE(fs::exists(pictures() / "NOSUCH.jpg"));
}

// File names come from typed codes: a code that is not a plain file name
// gets no file, anywhere.
TEST_F(ProductEditTest, UnsafeCodesGetNoPictureFile) {
  // "sub" is made beforehand, so a code such as "sub/inner" would have a folder to land in.
  fs::create_directories(pictures() / "sub");
  // Includes the empty code, path separators of both kinds, a drive-like colon, a bare ".." and
  // non-ASCII text.
  for (const char* code : {"../escape", "sub/inner", "..", "", "a\\b", "a:b", "可乐"}) {
    SCOPED_TRACE(code);
    add_goods(code, "危险");
    load(code);
    // The goods still loads; only its picture is skipped.
    EXPECT_EQ(text("编辑框1"), "危险");
  }
  // Nothing was written anywhere under the picture folder.
  EXPECT_EQ(files_in(pictures()), std::set<std::string>({"sub"}));
  EXPECT_FALSE(fs::exists(tdb.run_dir() / "escape.jpg"));
  EXPECT_FALSE(fs::exists(tdb.run_dir() / "..jpg"));
}

TEST_F(ProductEditTest, WithoutThePictureFolderNothingIsWrittenOrReported) {
  add_goods("6901", "可乐");
  toast.show("-");
  load("6901");
  EXPECT_EQ(toast.last_text(), "-");
  EXPECT_FALSE(fs::exists(pictures()));
  // No toast appears and the folder is not created, yet the label still gets a picture.
  EXPECT_FALSE(control<QLabel>(*window, "图片框1")->pixmap().isNull());
}

TEST_F(ProductEditTest, TheRecordsButtonOpensTheStockRecordsWhileAStockIsShown) {
  // Both buttons open the stock records window.
  for (const char* name : {"按钮6", "图形按钮5"}) click(name);
  EXPECT_EQ(opener.opened, std::vector<std::string>({"StockRecordsWindow", "StockRecordsWindow"}));
  // 按钮6 follows whether 编辑框6 holds text, while 图形按钮5 stays enabled.
  edit("编辑框6")->set_text(QString("3"));
  EXPECT_TRUE(button("按钮6")->isEnabled());
  edit("编辑框6")->set_text(QString());
  EXPECT_FALSE(button("按钮6")->isEnabled());
  EXPECT_TRUE(button("图形按钮5")->isEnabled());
}

// Its spin buttons and price peek are the editors' shared ones
// (goods_form_test); here only that they steer this window's boxes.
TEST_F(ProductEditTest, SpinButtonsAndThePricePeekSteerItsBoxes) {
  // In this window 调节器3 steps 编辑框12, and 图形按钮7 unmasks the purchase price in 编辑框3.
  control<QToolButton>(*control<QWidget>(*window, "调节器3"), "上")->click();
  EXPECT_EQ(text("编辑框12"), "1");
  TextBox* price = edit("编辑框3");
  QTest::mousePress(button("图形按钮7"), Qt::LeftButton);
  EXPECT_EQ(price->echoMode(), QLineEdit::Normal);
  QTest::mouseRelease(button("图形按钮7"), Qt::LeftButton);
  EXPECT_EQ(price->echoMode(), QLineEdit::Password);
}

}  // namespace
}  // namespace kasvel
