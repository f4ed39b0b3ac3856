/*
 * Checks add_tick_actions, which appends three actions to a menu after the actions it already
 * holds. The actions set the tick in one column of every top-level item of a tree list: tick all,
 * invert, and clear. The fixture builds the menu, the list and the "all" box once per test, and
 * the tests then trigger the actions by their text.
 */
#include "window_parts.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <vector>

namespace kasvel {
namespace {

class TickActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The action is added first, so the test can show that the tick actions come after what the
    // menu already held.
    menu.addAction("删除");
    for (int i = 0; i < 3; ++i) {
      auto* item = new QTreeWidgetItem(&list, QStringList{"x", QString::number(i)});
      // The unchecked state is set only in kColumn, so column 0 holds no check state.
      item->setCheckState(kColumn, Qt::Unchecked);
    }
    add_tick_actions(menu, list, all_box, kColumn);
  }

  void trigger(const char* text) {
    for (QAction* action : menu.actions())
      if (action->text() == QString::fromUtf8(text)) return action->trigger();
    FAIL() << "no menu item " << text;
  }
  std::vector<bool> ticks() const {
    std::vector<bool> out;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
      out.push_back(list.topLevelItem(i)->checkState(kColumn) == Qt::Checked);
    return out;
  }

  // Column 1 rather than 0, so a tick written into the wrong column shows up.
  static constexpr int kColumn = 1;
  QTreeWidget list;
  QCheckBox all_box;
  QMenu menu;
};

TEST_F(TickActionsTest, FollowWhatTheMenuHoldsInTheirOrder) {
  std::vector<QString> texts;
  for (QAction* action : menu.actions()) texts.push_back(action->text());
  EXPECT_EQ(texts, (std::vector<QString>{"删除", "全选", "反选", "取消"}));
}

TEST_F(TickActionsTest, TickAllInvertAndClear) {
  list.topLevelItem(1)->setCheckState(kColumn, Qt::Checked);
  trigger("反选");
  EXPECT_EQ(ticks(), std::vector<bool>({true, false, true}));
  EXPECT_FALSE(all_box.isChecked());
  trigger("全选");
  EXPECT_EQ(ticks(), std::vector<bool>({true, true, true}));
  EXPECT_TRUE(all_box.isChecked());
  trigger("反选");  // the "all" box follows only tick-all and untick-all
  EXPECT_EQ(ticks(), std::vector<bool>({false, false, false}));
  EXPECT_TRUE(all_box.isChecked());
  trigger("全选");
  trigger("取消");
  EXPECT_EQ(ticks(), std::vector<bool>({false, false, false}));
  EXPECT_FALSE(all_box.isChecked());
  EXPECT_FALSE(list.topLevelItem(0)->data(0, Qt::CheckStateRole).isValid());  // only its column
}

}  // namespace
}  // namespace kasvel
