/*
 * Drives the new-product window through its named controls against a test database seeded with two
 * categories and one supplier. Each test checks what a save stores in spzj and how the form resets
 * afterwards. SetUp runs GoodsTest::SetUp first, then sets the shop name and seeds spflxz and
 * spghs before the window is built, then shows the window and calls run_first_reads on it. The
 * helpers find controls by object name, so renaming a control in the window breaks these lookups.
 * The category and supplier child windows are driven through the fixture's opener, whose on_open
 * hook acts on each dialog as it opens.
 */
#include "category_window.h"
#include "first_read.h"
#include "goods_fixture.h"
#include "new_product_window.h"
#include "pinyin.h"
#include "shop_settings.h"
#include "supplier_window.h"
#include "text_box.h"
#include "texts.h"

#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace kasvel {
namespace {

using namespace test;

// Expected toast when any of the five boxes that fill_required sets is empty; it is compared
// literally, so a change of wording in the window must be made here too.
constexpr const char* kRequiredMessage =
    "商品条码，商品名称，进货价，销售价，进货量不得为空，请填写完整！";

class NewProductTest : public GoodsTest {
 protected:
  void SetUp() override {
    GoodsTest::SetUp();
    // Set before the window is created, because the title read in
    // OpensWithItsControlsAndTheNameLists carries this name followed by three spaces.
    ShopSettings(tdb.run_dir()).set_shop_name("好邻居超市");
    // Insert order becomes item order: 组合框1 is expected to list 饮料 before 零食.
    tdb.exec("insert into spflxz (spflmc3) values ('饮料'), ('零食')");
    tdb.exec("insert into spghs (ghsmc4) values ('可乐公司')");
    window = std::make_unique<NewProductWindow>(services);
    window->show();
    run_first_reads(*window);
  }
  void TearDown() override {
    // Destroys the window before the base fixture tears down, since the window was built from the
    // fixture's services.
    window.reset();
    GoodsTest::TearDown();
  }

  TextBox* edit(const char* name) { return control<TextBox>(*window, name); }
  QComboBox* combo(const char* name) { return control<QComboBox>(*window, name); }
  QRadioButton* radio(const char* name) { return control<QRadioButton>(*window, name); }
  void click(const char* name) { control<QPushButton>(*window, name)->click(); }
  // Column mapping, traced through SavesTheRequiredBoxesAndStartsAfresh: 编辑框1 goes to tm2, 编辑框2 to
  // jhj2, 编辑框3 to pm2, 编辑框4 to xsj2 and 编辑框5 to jhl2.
  void fill_required() {
    edit("编辑框1")->set_text(QString("6901"));
    edit("编辑框2")->set_text(QString("3"));
    edit("编辑框3")->set_text(QString("可乐"));
    edit("编辑框4")->set_text(QString("5"));
    edit("编辑框5")->set_text(QString("24"));
  }
  void spin(const char* name, bool up) {
    // A spinner is a widget holding two tool buttons named "上" and "下"; the click goes to the one
    // chosen by up.
    control<QToolButton>(*control<QWidget>(*window, name), up ? "上" : "下")->click();
  }

  std::unique_ptr<NewProductWindow> window;
};

TEST_F(NewProductTest, OpensWithItsControlsAndTheNameLists) {
  EXPECT_EQ(window->objectName(), "NewProductWindow");
  EXPECT_EQ(window->size(), QSize(770, 589));
  EXPECT_EQ(window->windowTitle(), "好邻居超市   商品增加");
  for (int n = 1; n <= 12; ++n)
    EXPECT_TRUE(window->findChild<TextBox*>(QString("编辑框%1").arg(n))) << n;
  for (const char* name : {"按钮1", "按钮2", "按钮3", "按钮4", "按钮5", "图形按钮1", "图形按钮2",
                           "图形按钮3", "图形按钮4", "图形按钮5", "图形按钮6"})
    EXPECT_TRUE(window->findChild<QPushButton*>(name)) << name;
  for (const char* name : {"调节器1", "调节器2", "调节器3", "商品状态", "计算积分", "允许打折"})
    EXPECT_TRUE(window->findChild<QWidget*>(name)) << name;
  EXPECT_EQ(items(combo("组合框1")), QStringList({"饮料", "零食"}));
  EXPECT_EQ(items(combo("组合框2")), QStringList({"可乐公司"}));
  // The category box starts with no current text even though it has items.
  EXPECT_EQ(combo("组合框1")->currentText(), "");
  EXPECT_TRUE(edit("商品状态")->isHidden());
  // Radio pairs start on 单选框1, 单选框4 and 单选框6, the ones that store 启用.
  for (const char* name : {"单选框1", "单选框4", "单选框6"}) EXPECT_TRUE(radio(name)->isChecked());
  for (const char* name : {"单选框2", "单选框3", "单选框5"}) EXPECT_FALSE(radio(name)->isChecked());
}

TEST_F(NewProductTest, SavesTheRequiredBoxesAndStartsAfresh) {
  fill_required();
  click("按钮4");
  EXPECT_EQ(toast.last_text(), "恭喜！添加成功！");
  // hyj2 holds 5, the sale price, although 编辑框11 was never typed into: the member price box copies
  // the sale price box. The three flag columns take 启用 from the default radios, and untouched
  // columns stay empty.
  EXPECT_EQ(tdb.scalar("select concat_ws('|',tm2,jhj2,pm2,xsj2,fl2,jhl2,kcsx2,ghs2,kcxx2,scq2,"
                       "bzq2,spzt2,hyj2,bz2,jsjf2,yxdz2) from spzj"),
            "6901|3|可乐|5||24||||||启用|5||启用|启用");
  // After a successful save, all twelve boxes are empty again.
  for (int n = 1; n <= 12; ++n)
    EXPECT_EQ(edit(QString("编辑框%1").arg(n).toUtf8().constData())->text(), "") << n;
}

TEST_F(NewProductTest, StoresEveryBoxAsTypedAndResetsTheFlags) {
  fill_required();
  // Stored as "3.50", so the price is not normalised to a number.
  edit("编辑框2")->set_text(QString("3.50"));
  edit("编辑框6")->set_text(QString("KL"));
  edit("编辑框7")->set_text(QString("100"));
  edit("编辑框8")->set_text(QString("abc"));
  edit("编辑框9")->set_text(QString("365"));
  edit("编辑框10")->set_text(QString("2016-08-01"));
  edit("编辑框11")->set_text(QString("4.5"));
  // The apostrophe and the characters around it must reach bz2 unchanged.
  edit("编辑框12")->set_text(QString("縗'备注"));
  combo("组合框1")->setCurrentIndex(1);
  // Editable text that is not in the supplier list is stored as typed.
  combo("组合框2")->setEditText("新来的供货商");
  radio("单选框2")->click();
  radio("单选框3")->click();
  radio("单选框5")->click();
  // 图形按钮5 saves just as 按钮4 does.
  click("图形按钮5");
  // "abc" reaches kcxx2 unchecked, so the optional boxes take any text. The three 禁用 values come
  // from 单选框2, 单选框3 and 单选框5.
  EXPECT_EQ(tdb.scalar("select concat_ws('|',jhj2,fl2,pym2,kcsx2,ghs2,kcxx2,scq2,bzq2,spzt2,hyj2,"
                       "bz2,jsjf2,yxdz2) from spzj"),
            "3.50|零食|KL|100|新来的供货商|abc|2016-08-01|365|禁用|4.5|縗'备注|禁用|禁用");
  // After the save, both combos lose their text, and the flag boxes and radios return to their
  // defaults.
  EXPECT_EQ(combo("组合框1")->currentText(), "");
  EXPECT_EQ(combo("组合框2")->currentText(), "");
  for (const char* name : {"商品状态", "计算积分", "允许打折"}) EXPECT_EQ(edit(name)->text(), "启用");
  for (const char* name : {"单选框1", "单选框4", "单选框6"}) EXPECT_TRUE(radio(name)->isChecked());
  for (const char* name : {"单选框2", "单选框3", "单选框5"}) EXPECT_FALSE(radio(name)->isChecked());
}

TEST_F(NewProductTest, EachRequiredBoxMustBeFilled) {
  for (const char* name : {"编辑框1", "编辑框2", "编辑框3", "编辑框4", "编辑框5"}) {
    SCOPED_TRACE(name);
    // Refilled on every pass, so only the one box emptied below is blank.
    fill_required();
    edit(name)->set_text(QString());
    // Primes the toast so last_text can only show what the click produced.
    toast.show("-");
    click("按钮4");
    EXPECT_EQ(toast.last_text(), kRequiredMessage);
    EXPECT_EQ(toast.last_width(), 700);
    EXPECT_EQ(count("spzj"), "0");
    // A rejected save leaves the boxes as typed: 编辑框3 keeps 可乐 unless it was the box emptied on
    // this pass.
    EXPECT_EQ(edit("编辑框3")->text(), std::string(name) == "编辑框3" ? "" : "可乐");
  }
}

TEST_F(NewProductTest, AFailedInsertKeepsTheInput) {
  fill_required();
  edit("编辑框3")->set_text(QString("可乐😀"));  // GBK cannot hold it
  click("按钮4");
  EXPECT_EQ(toast.last_text(), "添加失败！");
  EXPECT_EQ(count("spzj"), "0");
  EXPECT_EQ(edit("编辑框3")->text(), "可乐😀");
  EXPECT_EQ(edit("编辑框5")->text(), "24");
}

TEST_F(NewProductTest, TheMemberPriceFollowsTheSalePrice) {
  edit("编辑框4")->setFocus();
  // Each keystroke in 编辑框4 is copied to 编辑框11: after "12" then "3", both boxes hold "123".
  QTest::keyClicks(edit("编辑框4"), "12");
  QTest::keyClicks(edit("编辑框4"), "3");
  EXPECT_EQ(edit("编辑框11")->text(), "123");
  edit("编辑框11")->selectAll();
  QTest::keyClicks(edit("编辑框11"), "100");
  EXPECT_EQ(edit("编辑框11")->text(), "100");
  // A value typed into 编辑框11 does not stop the copying: one backspace in 编辑框4 leaves "12" in both
  // boxes.
  QTest::keyClick(edit("编辑框4"), Qt::Key_Backspace);
  EXPECT_EQ(edit("编辑框11")->text(), "12");
}

TEST_F(NewProductTest, TheNameRewritesThePinyinCode) {
  // A hand-typed code is overwritten as soon as the name changes.
  edit("编辑框6")->set_text(QString("手写"));
  edit("编辑框3")->set_text(QString("可口可乐"));
  EXPECT_EQ(edit("编辑框6")->text_utf8(), to_upper_case(pinyin_initials("可口可乐")));
  edit("编辑框3")->set_text(QString());
  EXPECT_EQ(edit("编辑框6")->text(), "");
}

TEST_F(NewProductTest, SpinButtonsStepByOneAndStopAtZero) {
  struct Case {
    const char* spinner;
    const char* box;
    const char* before;
    bool up;
    const char* after;
  };
  // Worked cases: an empty box stepped down gives 0, and text that is not a number stepped up
  // gives 1. 2.5 stepped up keeps its fraction as 3.5, 0.5 stepped down stops at 0, and -5 stepped
  // up jumps to 0 rather than -4.
  const Case kCases[] = {
      {"调节器3", "编辑框9", "", false, "0"},      {"调节器3", "编辑框9", "abc", true, "1"},
      {"调节器1", "编辑框7", "2.5", true, "3.5"},  {"调节器2", "编辑框8", "0.5", false, "0"},
      {"调节器2", "编辑框8", "10", false, "9"},    {"调节器1", "编辑框7", "-5", true, "0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.spinner) + " " + c.before);
    edit(c.box)->set_text(QString(c.before));
    spin(c.spinner, c.up);
    EXPECT_EQ(edit(c.box)->text(), c.after);
  }
}

TEST_F(NewProductTest, FlagPairsFollowTheirHiddenBoxesIndependently) {
  // Each pair writes 启用 or 禁用 into its own hidden box and leaves the other pairs' radios as they
  // are.
  radio("单选框2")->click();
  EXPECT_EQ(edit("商品状态")->text(), "禁用");
  EXPECT_FALSE(radio("单选框1")->isChecked());
  EXPECT_TRUE(radio("单选框2")->isChecked());
  EXPECT_TRUE(radio("单选框4")->isChecked());
  EXPECT_TRUE(radio("单选框6")->isChecked());
  radio("单选框3")->click();
  radio("单选框2")->click();  // clicking the checked radio again keeps it
  EXPECT_EQ(edit("计算积分")->text(), "禁用");
  EXPECT_TRUE(radio("单选框2")->isChecked());
  EXPECT_FALSE(radio("单选框4")->isChecked());
  radio("单选框1")->click();
  EXPECT_EQ(edit("商品状态")->text(), "启用");
  EXPECT_TRUE(radio("单选框1")->isChecked());
  EXPECT_FALSE(radio("单选框2")->isChecked());
  EXPECT_TRUE(radio("单选框3")->isChecked());
}

TEST_F(NewProductTest, GeneratedCodesAreFreshThirteenDigitCodes) {
  std::set<QString> seen;
  // 按钮1 and 图形按钮1 both generate a code; 按钮1 is clicked twice to get a repeat generation.
  for (const char* button : {"按钮1", "图形按钮1", "按钮1"}) {
    click(button);
    QString code = edit("编辑框1")->text();
    EXPECT_EQ(code.size(), 13);
    EXPECT_TRUE(code.startsWith("6939219"));
    EXPECT_TRUE(code.toStdString().find_first_not_of("0123456789") == std::string::npos);
    // The code must not already be the tm2 of a row in spzj.
    EXPECT_EQ(count("spzj", "tm2=" + sql_text(code.toStdString())), "0");
    seen.insert(code);
  }
  // At least two of the three codes must differ, which tolerates one repeat.
  EXPECT_GE(seen.size(), 2u);
}

TEST_F(NewProductTest, ThePurchasePriceIsMaskedExceptWhileThePeekButtonIsHeld) {
  TextBox* price = edit("编辑框2");
  EXPECT_EQ(price->echoMode(), QLineEdit::Password);
  // Masking uses '@' as the password character; 图形按钮6 unmasks only while pressed.
  EXPECT_EQ(price->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, price), '@');
  auto* peek = control<QPushButton>(*window, "图形按钮6");
  QTest::mousePress(peek, Qt::LeftButton);
  EXPECT_EQ(price->echoMode(), QLineEdit::Normal);
  QTest::mouseRelease(peek, Qt::LeftButton);
  EXPECT_EQ(price->echoMode(), QLineEdit::Password);
}

TEST_F(NewProductTest, AddingACategoryRefillsBothBoxes) {
  combo("组合框1")->setEditText("打字的分类");
  combo("组合框2")->setEditText("打字的供货商");
  // Runs inside the CategoryWindow dialog: it types a category and clicks that window's save
  // button.
  opener.on_open = [](QDialog& w) {
    control<TextBox>(w, "编辑框1")->set_text(QString("日用品"));
    control<QPushButton>(w, "图形按钮1")->click();
  };
  click("图形按钮2");
  EXPECT_EQ(opener.opened, std::vector<std::string>{"CategoryWindow"});
  EXPECT_EQ(toast.last_text(), "恭喜！添加成功！");
  // The new category is appended to the list, and the text typed into both combos is cleared by
  // the refill.
  EXPECT_EQ(items(combo("组合框1")), QStringList({"饮料", "零食", "日用品"}));
  EXPECT_EQ(combo("组合框1")->currentText(), "");
  EXPECT_EQ(combo("组合框2")->currentText(), "");
}

TEST_F(NewProductTest, AddingASupplierRefillsItsBoxAndClosesTheWindow) {
  combo("组合框1")->setEditText("打字的分类");
  int result = -1;
  opener.on_open = [&](QDialog& w) {
    control<TextBox>(w, "编辑框1")->set_text(QString("雪碧公司"));
    // 按钮4 in SupplierWindow saves and accepts the dialog; result is read before the dialog goes
    // away.
    control<QPushButton>(w, "按钮4")->click();
    result = w.result();
  };
  click("按钮3");
  EXPECT_EQ(opener.opened, std::vector<std::string>{"SupplierWindow"});
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(items(combo("组合框2")), QStringList({"可乐公司", "雪碧公司"}));
  // Unlike the category refill, the supplier refill keeps the text typed into 组合框1.
  EXPECT_EQ(combo("组合框1")->currentText(), "打字的分类");
}

TEST_F(NewProductTest, WithoutADatabaseTheBoxesKeepTheirItems) {
  // With no database, a reload keeps the current items and the typed text, and a save fails but
  // leaves the input in place.
  store_db.replace(nullptr);
  combo("组合框1")->setEditText("打字的分类");
  window->reload_goods_category_box();
  EXPECT_EQ(items(combo("组合框1")), QStringList({"饮料", "零食"}));
  EXPECT_EQ(combo("组合框1")->currentText(), "打字的分类");
  fill_required();
  click("按钮4");
  EXPECT_EQ(toast.last_text(), "添加失败！");
  EXPECT_EQ(edit("编辑框1")->text(), "6901");
}

TEST_F(NewProductTest, TheCloseButtonsCloseTheWindow) {
  for (const char* name : {"按钮5", "图形按钮4"}) {
    // Shown again on each pass, because the previous click hid it.
    window->show();
    click(name);
    EXPECT_FALSE(window->isVisible()) << name;
  }
}

}  // namespace
}  // namespace kasvel
