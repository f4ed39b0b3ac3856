// The till hosts the cross-border panel: its side-bar toggle shows and
// hides it, and the till's pop-up menu for the panel's cart runs the
// panel's steps.

#include "cashier_fixture.h"
#include "crossborder_panel.h"
#include "text_box.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace kasvel::test {
namespace {

using TillPanelTest = CashierFixture;

TEST_F(TillPanelTest, TheSideBarToggleShowsThePanelWithTheShopsGoods) {
  tdb.exec("insert into " + tdb.shop_name() +
           ".ecs_goods set goods_name='奶粉', goods_sn='SN1', shop_price='89', is_on_sale='1'");
  CashierWindow& till = open();
  auto* panel = till.findChild<CrossBorderPanel*>("分组框1");
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->isVisibleTo(&till));
  auto* toggle = find<QPushButton>("图形按钮6");
  toggle->click();
  EXPECT_TRUE(panel->isVisibleTo(&till));
  EXPECT_EQ(panel->goods_list().size(), 1u);

  auto* scan = panel->findChild<TextBox*>("码上购物检测框");
  scan->set_text("?id=1");
  panel->findChild<QPushButton*>("码上购物检测框按钮")->click();
  ASSERT_EQ(panel->cart().lines().size(), 1u);
  // The till's menu for the panel's cart reaches the panel.
  boxes.script({answer::kYes});
  QAction* clear = nullptr;
  for (QAction* a : till.findChildren<QAction*>())
    if (a->objectName() == "`清空购物车") clear = a;
  ASSERT_NE(clear, nullptr);
  clear->trigger();
  EXPECT_TRUE(panel->cart().empty());

  toggle->click();
  EXPECT_FALSE(panel->isVisibleTo(&till));
}

}  // namespace
}  // namespace kasvel::test
