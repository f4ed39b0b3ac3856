#include "goods_form.h"
#include "text_box.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kasvel {
namespace {

QComboBox* name_box(QWidget& parent, const QStringList& names) {
  auto* box = new QComboBox(&parent);
  box->setEditable(true);
  std::vector<NamedRow> rows;
  for (const QString& n : names) rows.push_back({"1", n.toStdString()});
  fill_name_box(box, rows);
  return box;
}

TEST(GoodsFormTest, ANameIsSelectedByTheFirstItemItBegins) {
  QWidget parent;
  QComboBox* box = name_box(parent, {"Cola 饮料", "饮料", "cola", "零食"});
  EXPECT_EQ(box->currentText(), "");
  struct Case {
    const char* stored;
    const char* shown;
  };
  const Case kCases[] = {
      {"饮料", "饮料"},
      {"COLA", "Cola 饮料"},   // letters without case; the earlier, longer name wins
      {"零", "零食"},
      {"日用品", ""},          // no longer among the categories
      {"", "Cola 饮料"},       // every name begins with the empty text
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.stored);
    box->setEditText("打字");
    select_item_by_prefix(box, c.stored);
    EXPECT_EQ(box->currentText(), c.shown);
  }
}

TEST(GoodsFormTest, ARefillEmptiesTheBoxUnlessTheNamesCouldNotBeRead) {
  QWidget parent;
  QComboBox* box = name_box(parent, {"饮料", "零食"});
  box->setEditText("打字");
  fill_name_box(box, std::nullopt);
  EXPECT_EQ(box->count(), 2);
  EXPECT_EQ(box->currentText(), "打字");
  fill_name_box(box, std::vector<NamedRow>{{"7", "文具"}});
  EXPECT_EQ(box->count(), 1);
  EXPECT_EQ(box->currentText(), "");
}

// The flags and the row id live in the form's window, not in the hidden
// boxes that show them: whatever those boxes are made to hold, the form
// reads the flags it was given and no id.
TEST(GoodsFormTest, FlagsAndTheIdAreShownByTheirHiddenBoxesNeverReadFromThem) {
  QWidget window;
  GoodsForm form;
  form.flags = new GoodsFlags(&window);
  form.id = new TextBox("ID1", &window);
  auto checked = [&](const char* name) {
    return window.findChild<QRadioButton*>(QString::fromUtf8(name))->isChecked();
  };
  auto box_text = [&](const char* name) {
    return window.findChild<TextBox*>(QString::fromUtf8(name))->text().toStdString();
  };
  auto flags_read = [&] {
    const GoodsRow read = read_goods_form(form);
    return read.status + "|" + read.earns_points + "|" + read.discount + "|" + read.id;
  };
  GoodsRow row;
  row.id = "5";
  row.status = "停售";  // a value an import may leave
  row.earns_points = "禁用";
  row.discount = "启用";
  show_goods_form(form, row);
  EXPECT_FALSE(checked("单选框1"));
  EXPECT_TRUE(checked("单选框2"));
  EXPECT_TRUE(checked("单选框3"));
  EXPECT_TRUE(checked("单选框6"));
  EXPECT_EQ(box_text("商品状态") + box_text("计算积分") + box_text("允许打折"), "禁用禁用启用");
  EXPECT_EQ(box_text("ID1"), "5");

  for (const char* garbage : {"启用", "", "7"}) {
    SCOPED_TRACE(garbage);
    for (const char* name : {"商品状态", "计算积分", "允许打折", "ID1"})
      window.findChild<TextBox*>(QString::fromUtf8(name))->set_text(QString::fromUtf8(garbage));
    EXPECT_EQ(flags_read(), "禁用|禁用|启用|");
  }
  // The radios set the flags and their boxes show it.
  window.findChild<QRadioButton*>("单选框1")->click();
  EXPECT_EQ(flags_read(), "启用|禁用|启用|");
  EXPECT_EQ(box_text("商品状态"), "启用");

  // An emptied panel's flags are not set: "" is read, the radios stay.
  form.flags->clear();
  EXPECT_EQ(flags_read(), "|||");
  EXPECT_EQ(box_text("商品状态"), "");
  EXPECT_TRUE(checked("单选框1"));
  form.flags->reset();
  EXPECT_EQ(flags_read(), "启用|启用|启用|");
  EXPECT_EQ(box_text("计算积分"), "启用");
  EXPECT_TRUE(checked("单选框1") && checked("单选框4") && checked("单选框6"));
}

TEST(GoodsFormTest, AGoodsRowIsReadFromTheFormsOwnBoxes) {
  QWidget window;
  GoodsForm form;
  form.boxes.barcode = new TextBox("编辑框2", &window);
  form.boxes.name = new TextBox("编辑框3", &window);
  form.boxes.stock = new TextBox("编辑框6", &window);
  form.category = make_name_box(&window, "组合框2");
  form.boxes.barcode->set_text("690");
  form.boxes.name->set_text("可乐");
  form.boxes.stock->set_text("12");
  form.category->setEditText("饮料");
  GoodsRow row = read_goods_form(form);
  EXPECT_EQ(row.barcode, "690");
  EXPECT_EQ(row.name, "可乐");
  EXPECT_EQ(row.stock, "12");
  EXPECT_EQ(row.category, "饮料");
  EXPECT_EQ(row.supplier, "");  // no such box in this form
}

// The product editors place their boxes through one routine; its spin
// buttons and the masked purchase price are tested here once.
TEST(GoodsFormTest, TheEditorsSpinButtonsAndPricePeek) {
  QWidget window;
  const GoodsBoxes boxes = make_goods_boxes(&window, kProductEditBoxes);
  place_goods_editor_boxes(&window, {10, 300, 80, 180, 10, 30, 24}, boxes,
                           make_name_box(&window, "组合框1"), make_name_box(&window, "组合框2"),
                           "图形按钮7");
  struct Case {
    const char* spinner;
    TextBox* box;
    const char* before;
    const char* arrow;
    const char* after;
  };
  const Case kCases[] = {
      {"调节器1", boxes.stock_upper, "", "上", "1"},
      {"调节器2", boxes.stock_lower, "abc", "下", "0"},
      {"调节器2", boxes.stock_lower, "", "下", "0"},
      {"调节器3", boxes.shelf_life, "0", "下", "0"},
      {"调节器3", boxes.shelf_life, "364", "上", "365"},
      {"调节器3", boxes.shelf_life, "2.5", "下", "1.5"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.spinner) + " " + c.before);
    c.box->set_text(QString(c.before));
    auto* spinner = window.findChild<QWidget*>(c.spinner);
    ASSERT_NE(spinner, nullptr);
    spinner->findChild<QToolButton*>(c.arrow)->click();
    EXPECT_EQ(c.box->text(), c.after);
  }
  TextBox* price = boxes.purchase_price;
  EXPECT_EQ(price->echoMode(), QLineEdit::Password);
  EXPECT_EQ(price->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, price), '@');
  auto* peek = window.findChild<QPushButton*>("图形按钮7");
  ASSERT_NE(peek, nullptr);
  QTest::mousePress(peek, Qt::LeftButton);
  EXPECT_EQ(price->echoMode(), QLineEdit::Normal);
  QTest::mouseRelease(peek, Qt::LeftButton);
  EXPECT_EQ(price->echoMode(), QLineEdit::Password);
}

}  // namespace
}  // namespace kasvel
