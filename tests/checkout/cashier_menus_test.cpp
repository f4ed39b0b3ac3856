/*
 * Drives the cashier window's menus, strip labels, picture buttons, logo and hotkeys, and checks
 * what each one opens, shows or refuses. Every test builds the window with the fixture's open()
 * and then reads the fixture's records: made counts built windows by name, opener.opened lists
 * opened windows in order, and toast and boxes keep what the cashier was told. Role tests set the
 * session first, clear the records and delete the window at the end of each case, so the next
 * open() starts a fresh window with the new role.
 */
#include "cashier_fixture.h"
#include "cart_lines.h"
#include "keyboard_hook.h"
#include "till_probe.h"
#include "window_registry.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>


namespace kasvel {
namespace {

using namespace test;

// Adds two lookups to the cashier fixture: texts() turns a menu into one comparable string, and
// item() finds an action anywhere in the window.
class CashierMenusTest : public CashierFixture {
 protected:
  // The visible texts of a menu, submenus as "-name[...]".
  static QStringList texts(QMenu* menu) {
    QStringList out;
    // Walks the actions in menu order. A separator contributes "-", and a submenu appends its own
    // flattened texts in brackets, recursing to any depth.
    for (QAction* a : menu->actions()) {
      QString t = a->isSeparator() ? "-" : a->text();
      if (a->menu()) t += "[" + texts(a->menu()).join(",") + "]";
      // Visibility is applied last, so a hidden submenu reads "(name[...])" with its children
      // inside the parentheses, and a hidden plain item such as 抽奖管理 reads "(抽奖管理)".
      if (!a->isVisible()) t = "(" + t + ")";
      out << t;
    }
    return out;
  }
  QAction* item(const char* menu, const char* text) {
    // findChildren matches on objectName, so an entry is found by its object name rather than its
    // visible text, and the first match is returned. With no match, the failure is recorded and
    // the test goes on with nullptr.
    for (QAction* a : window->findChildren<QAction*>(QString::fromUtf8(text))) return a;
    ADD_FAILURE() << text;
    return nullptr;
  }
};

TEST_F(CashierMenusTest, EveryMenuHoldsItsItemsInOrder) {
  open();
  struct Case {
    const char* menu;
    const char* items;
  };
  // Each expected string is texts() joined by commas, so separators appear as bare "-" items and a
  // submenu's items sit in brackets after its name.
  const Case cases[] = {
      {"会员管理", "-管理[注册新会员,管理会员,定时提醒,查询充值记录],-其他[商品挂单\tF6,快递100查询],-,输入会员卡\tF2"},
      {"员工管理", "注册新员工,-,-管理员工[员工总管理,员工业绩]"},
      {"活动管理", "优惠卷管理,(说口令管理),(抽奖管理)"},
      {"商品管理", "录入产品,-,-管理商品[管理产品,编辑单个产品],-,-批量导入事件[批量导入产品excel],"
                   "-批量导出事件[批量导出条码一维图,批量导出产品excel],-,产品标签打印"},
      {"销售查询", "-查询[当日销售,查询指定销售,(销售总计),日期段查询],-导出[导出销售数据],-,利润计算,"
                   "销售单查询,(销售排行榜)"},
      {"A4打印管理", "-送货单打印[线上支付,货到付款],-销售窗口[打印销售单],-,快递单打印"},
      {"系统设置", "设置,帮助,关于,更新内容,退出软件"},
      {"同步订单st", "同步数据对接,同步查询接口"},
      // Stored with a leading grave accent, shown without it.
      {"跨境购物窗", "编辑商品,删除商品,清空购物车"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu);
    // The ASSERT inside the loop ends the whole test at the first missing menu.
    QMenu* m = menu(c.menu);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(texts(m).join(","), QString::fromUtf8(c.items));
  }
  // The lookup goes by object name, which keeps the accent that the visible text checked above
  // drops.
  EXPECT_NE(item(nullptr, "`编辑商品"), nullptr);
}

TEST_F(CashierMenusTest, LabelsPopUpTheirMenus) {
  open();
  window->show();
  const std::pair<const char*, const char*> labels[] = {
      {"透明标签110", "会员管理"}, {"透明标签111", "员工管理"}, {"透明标签16", "活动管理"},
      {"透明标签112", "商品管理"}, {"透明标签114", "销售查询"}, {"透明标签115", "A4打印管理"},
      {"透明标签215", "系统设置"}, {"透明标签113", "同步订单st"}};
  for (auto [label, caption] : labels) {
    SCOPED_TRACE(label);
    auto* l = find<QLabel>(label);
    // Every strip label is 96 by 32, so the release point (10, 30) below lies inside each one.
    EXPECT_EQ(l->size(), QSize(96, 32));
    // The menu pops up on a mouse release alone; no press is sent first.
    QTest::mouseRelease(l, Qt::LeftButton, {}, QPoint(10, 30));
    QMenu* m = menu(caption);
    EXPECT_TRUE(m->isVisible());
    // Hiding it keeps only one popup open when the next label is released.
    m->hide();
  }
  // Only the lower 8 pixels of the order-sync label lie in the strip.
  EXPECT_EQ(find("透明标签113")->y(), -24);
}

TEST_F(CashierMenusTest, AdministratorEntriesAreGatedByTheWholeRoleText) {
  // These windows are registered as fakes, so triggering an entry counts a build in made.
  for (const char* name : {"ProductManagerWindow", "NewProductWindow", "NewStaffWindow",
                           "SalesTotalsWindow", "SalesOrderQueryWindow", "SettingsWindow",
                           "ProductEditWindow"})
    register_fake(name);
  struct Case {
    const char* role;
    bool admin;
  };
  // Only the exact text 管理员 passes. A trailing space or an empty role is refused just like another
  // role name.
  for (Case c : {Case{"员工权限", false}, Case{"管理员 ", false}, Case{"", false},
                 Case{"管理员", true}}) {
    SCOPED_TRACE(c.role);
    tsv.session.cashier = "甲";
    tsv.session.role = c.role;
    // Records are cleared per role, so the counts below belong to this role's window only.
    made.clear();
    opener.opened.clear();
    open();
    struct Entry {
      const char* item;
      const char* window;
      bool gated;
    };
    const Entry entries[] = {{"管理产品", "ProductManagerWindow", true},
                             {"录入产品", "NewProductWindow", false},
                             {"注册新员工", "NewStaffWindow", false},
                             {"销售总计", "SalesTotalsWindow", true},
                             {"销售单查询", "SalesOrderQueryWindow", false},
                             {"设置", "SettingsWindow", true}};
    for (const Entry& e : entries) {
      SCOPED_TRACE(e.item);
      // Primes the toast with "-". An entry that opens its window leaves the toast untouched, so
      // "-" afterwards means no refusal was shown.
      toast.show("-");
      item(nullptr, e.item)->trigger();
      // For example, 管理产品 is gated, so under 员工权限 it builds nothing and shows the refusal, while
      // 录入产品 opens under any role.
      bool opens = !e.gated || c.admin;
      EXPECT_EQ(made[e.window], opens ? 1 : 0);
      EXPECT_EQ(toast.last_text(), opens ? "-" : "对不起，您没有使用权限！");
    }
    // Picture buttons with the same gates.
    find<QPushButton>("图形按钮10")->click();
    find<QPushButton>("图形按钮8")->click();
    find<QPushButton>("图形按钮5")->click();
    // These counts add to those from the menu loop. SettingsWindow reaches 2 for an administrator
    // (the menu entry plus one button). ProductEditWindow is reached only through a button.
    // SalesOrderQueryWindow reaches 2 for every role because neither of its ways is gated.
    EXPECT_EQ(made["SettingsWindow"], c.admin ? 2 : 0);
    EXPECT_EQ(made["ProductEditWindow"], c.admin ? 1 : 0);
    EXPECT_EQ(made["SalesOrderQueryWindow"], 2);
    // Deletes this role's window so that open() builds a new one for the next role.
    delete window.data();
  }
}

TEST_F(CashierMenusTest, NoticesAndEntriesWithoutAWindow) {
  open();
  item(nullptr, "优惠卷管理")->trigger();
  // 优惠卷管理 only shows a notice toast and opens nothing.
  EXPECT_EQ(toast.last_text(), "尚未开放");
  // Entries whose windows are not part of the program open nothing.
  for (const char* text : {"同步数据对接", "说口令管理", "销售排行榜"}) item(nullptr, text)->trigger();
  // Neither the opener nor the message boxes recorded anything for these three entries.
  EXPECT_TRUE(opener.opened.empty());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(CashierMenusTest, GoodsEntriesOpenTheGoodsWindows) {
  open();
  item(nullptr, "录入产品")->trigger();
  item(nullptr, "批量导出条码一维图")->trigger();
  // opener.opened keeps the names in trigger order.
  EXPECT_EQ(opener.opened, (std::vector<std::string>{"NewProductWindow", "BarcodeExportWindow"}));
}

TEST_F(CashierMenusTest, GoodsImportIsForAdministratorsAndAsksForTheWorkbookFirst) {
  tsv.session.role = "收银员";
  open();
  toast.show("-");
  item(nullptr, "批量导入产品excel")->trigger();
  // The refusal comes before any file question, so no dialog was asked for.
  EXPECT_EQ(toast.last_text(), "对不起，您没有使用权限！");
  EXPECT_TRUE(tsv.files.asked.empty());
  delete window.data();

  tsv.session.role = "管理员";
  open();
  item(nullptr, "批量导入产品excel")->trigger();  // the dialog is cancelled
  // The administrator gets exactly one file question. save false marks it as an open dialog, and
  // since it is cancelled, no window opens.
  ASSERT_EQ(tsv.files.asked.size(), 1u);
  EXPECT_FALSE(tsv.files.asked[0].save);
  EXPECT_TRUE(opener.opened.empty());
}

TEST_F(CashierMenusTest, ExitFromTheMenuAsksNothingEvenWithACart) {
  CashierWindow& w = open();
  // A one-line cart, so exiting happens with goods still in it.
  test::put_lines(w.sale(), {{"1", "可乐", "3", "1", "1", "", "", "7", "10", "2", "0", ""}});
  item(nullptr, "退出软件")->trigger();
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_TRUE(TillProbe::exiting(w));
  // Processing the posted deferred deletes destroys the window, which the fixture's window pointer
  // then reports as null.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
}

TEST_F(CashierMenusTest, TheAboutWindowOpensFromMenuAndLogoAndTheCashierScansOnAfterIt) {
  open();
  window->show();
  QApplication::setActiveWindow(window.data());
  for (const char* way : {"menu", "logo"}) {
    SCOPED_TRACE(way);
    opener.opened.clear();
    // The focus is elsewhere while the about window is open.
    opener.on_open = [&](QDialog&) {
      cart()->setFocus();
      ASSERT_EQ(window->focusWidget(), cart());
    };
    // Both ways must open exactly one AboutWindow and end with focus back on 编辑框1, so scanning can
    // go on.
    if (std::string(way) == "menu")
      item(nullptr, "关于")->trigger();
    else
      QTest::mouseClick(find("图片框7"), Qt::LeftButton);
    // Cleared so the hook does not run for later opens.
    opener.on_open = nullptr;
    EXPECT_EQ(opener.opened, std::vector<std::string>{"AboutWindow"});
    EXPECT_EQ(window->focusWidget(), find("编辑框1"));
  }
}

// The strip's labels, the logo and the settle area act through the controls
// the till made, whatever their names read; an entry of a step of the till's
// that points at no step cannot be chosen.
TEST_F(CashierMenusTest, ControlsActByWhatTheyAreNotByTheirNames) {
  register_fake("AboutWindow");
  register_fake("PaymentWindow");
  // An entry whose host step points at no step; it must show up disabled.
  tsv.windows.add_menu_entries({{{"活动管理", 1, 40}, "未知步骤", {MenuAction::HostStep}}});
  open();
  window->show();
  test::put_lines(window->sale(), {{"1", "可乐", "3", "1", "1", "", "", "7", "10", "2", "0", ""}});
  auto* label = find<QLabel>("透明标签110");
  QWidget* logo = find("图片框7");
  QWidget* total = find("透明标签3");
  // All three controls get the same new name, so anything that still works below is reached
  // through the pointers the till kept.
  for (QObject* o : std::initializer_list<QObject*>{label, logo, total}) o->setObjectName("改名");
  QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(10, 30));
  QMenu* members = menu("会员管理");
  EXPECT_TRUE(members->isVisible());
  members->hide();
  QTest::mouseClick(logo, Qt::LeftButton);
  EXPECT_EQ(made["AboutWindow"], 1);
  // The cart line added above gives the settle area something to pay, and a press alone opens
  // payment.
  QTest::mousePress(total, Qt::LeftButton);
  EXPECT_EQ(made["PaymentWindow"], 1);
  EXPECT_FALSE(item(nullptr, "未知步骤")->isEnabled());
}

TEST_F(CashierMenusTest, EveryEntryNamesARegisteredWindow) {
  // Every registered window is replaced by a stand-in, so that triggering an
  // entry records its name without running the real window.
  for (const std::string& name : tsv.windows.names()) register_fake(name);
  std::vector<std::string> asked;
  // Each window name the till asks for is collected here for the check at the end.
  tsv.windows.on_request = [&](const std::string& name) { asked.push_back(name); };

  open();
  // Something to pay and hold, so that the entries that need a cart act.
  test::put_lines(window->sale(), {{"1", "可乐", "3", "1", "1", "", "", "7", "10", "2", "0", ""}});
  for (QMenu* menu : window->findChildren<QMenu*>())
    for (QAction* a : menu->actions())
      if (!a->menu() && !a->isSeparator() && a->objectName() != "退出软件") a->trigger();
  for (QPushButton* b : window->findChildren<QPushButton*>()) {
    const QString name = b->objectName();
    if (name == "图形按钮15" || name == "图形按钮11") continue;  // close, minimise
    b->click();
  }
  QTest::mouseClick(find("图片框7"), Qt::LeftButton);
  // F2 and F12 are sent through the hotkey path directly, without a real key event.
  for (int f : {2, 12}) TillProbe::dispatch_hotkey(*window, 0, virtual_key::function_key(f));

  // Makes sure the hook was reached at all, so the loop below cannot pass on an empty list.
  EXPECT_FALSE(asked.empty());
  // A part another subsystem plays (the member window of F2) counts when the
  // program cast a window for it.
  for (const std::string& name : asked) EXPECT_TRUE(tsv.windows.has(name)) << name << " names no window";
}

TEST_F(CashierMenusTest, AnEntryRegisteredByAnyPartTakesItsPlace) {
  register_fake("CouponWindow");
  // The expected text below shows the result: in group 1 the entry with 10 precedes the one with
  // 15, and the group-2 entry follows a separator inside a submenu named -统计.
  tsv.windows.add_menu_entries({
      {{"活动管理", 1, 15}, "优惠卷", opens("CouponWindow"), true},
      {{"活动管理", 2, 10, "-统计"}, "抽奖统计"},
      // The same menu and caption: the later entry replaces the earlier.
      {{"活动管理", 1, 10}, "优惠卷管理", tells("即将开放")},
  });
  // A non-administrator role, so the entry marked true is refused.
  tsv.session.role = "收银员";
  open();
  EXPECT_EQ(texts(menu("活动管理")).join(","),
            QString::fromUtf8("优惠卷管理,优惠卷,(说口令管理),(抽奖管理),-,-统计[抽奖统计]"));
  item(nullptr, "优惠卷管理")->trigger();
  // The later registration's notice is what the built-in caption now shows.
  EXPECT_EQ(toast.last_text(), "即将开放");
  item(nullptr, "优惠卷")->trigger();
  EXPECT_EQ(toast.last_text(), "对不起，您没有使用权限！");
  EXPECT_EQ(made["CouponWindow"], 0);
}

}  // namespace
}  // namespace kasvel
