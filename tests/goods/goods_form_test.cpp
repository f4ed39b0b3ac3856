#include "goods_form.h"
#include "text_box.h"

#include <QComboBox>
#include <QRadioButton>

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

TEST(GoodsFormTest, FlagsShowWhatTheirBoxesHold) {
  QWidget window;
  GoodsFlags flags(&window);
  flags.status_box()->set_text(QString("停售"));  // a value an import may leave
  flags.points_box()->set_text(QString("禁用"));
  flags.show_flags();
  auto checked = [&](const char* name) { return flags.radio(name)->isChecked(); };
  EXPECT_FALSE(checked("单选框1"));
  EXPECT_TRUE(checked("单选框2"));
  EXPECT_TRUE(checked("单选框3"));
  EXPECT_TRUE(checked("单选框6"));
  flags.reset();
  EXPECT_EQ(flags.status_box()->text(), "启用");
  EXPECT_TRUE(checked("单选框1") && checked("单选框4") && checked("单选框6"));
}

TEST(GoodsFormTest, AGoodsRowIsReadFromTheWindowsOwnBoxes) {
  QWidget window;
  for (const char* name : {"编辑框2", "编辑框3", "编辑框6", "ID1"}) new TextBox(name, &window);
  auto* category = new QComboBox(&window);
  category->setObjectName("组合框2");
  category->setEditable(true);
  set_control_text(window, "编辑框2", "690");
  set_control_text(window, "编辑框3", "可乐");
  set_control_text(window, "编辑框6", "12");
  set_control_text(window, "ID1", "5");
  set_control_text(window, "组合框2", "饮料");
  GoodsRow row = read_goods_boxes(window, kProductManagerBoxes);
  EXPECT_EQ(row.barcode, "690");
  EXPECT_EQ(row.name, "可乐");
  EXPECT_EQ(row.stock, "12");
  EXPECT_EQ(row.id, "5");
  EXPECT_EQ(row.category, "饮料");
  EXPECT_EQ(row.supplier, "");  // no such box in this window
}

}  // namespace
}  // namespace kasvel
