/*
 * Opens the cashier window through the shared fixture and checks what creation alone sets up. This
 * covers control positions for a 1920 by 1080 layout, texts and pictures taken from shop settings
 * and the session, and the first sale's order number. It also covers the side programs started
 * from settings, the clock label and the side-bar panel toggles. Tests that loop over cases delete
 * the window after each, so that open() builds again with the new settings.
 */
#include "cashier_fixture.h"
#include "till_probe.h"
#include "qr_image.h"
#include "run_directory.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>

namespace kasvel {
namespace {

using namespace test;

// Adds nothing to the fixture; the tests use its open(), find() and records directly.
class CashierWindowTest : public CashierFixture {};

TEST_F(CashierWindowTest, PlacesTheAreasForAFullHdScreen) {
  open();
  struct Case {
    const char* control;
    QRect expected;  // width/height −1: not checked
  };
  const Case cases[] = {
      {"图片框1", {0, 0, 216, 1080}},      {"图片框2", {216, 0, 1920, 80}},
      {"超级列表框1", {216, 80, 1704, 780}}, {"分组框1", {216, 80, 1704, 1080}},
      {"图片框3", {221, 910, -1, -1}},     {"图片框4", {542, 910, -1, -1}},
      {"图片框5", {1608, 1016, 312, 64}},  {"透明标签1", {221, 0, 1704, -1}},
      {"透明标签11", {321, 875, -1, -1}},  {"透明标签160", {231, 875, -1, -1}},
      {"图形按钮14", {1780, 875, -1, -1}}, {"透明标签2", {1450, 875, -1, -1}},
      {"图形按钮15", {1885, 0, -1, -1}},   {"图形按钮11", {1850, 0, -1, -1}},
      {"分组框3", {216, 92, 592, 240}},    {"透明标签15", {0, 1055, 216, -1}},
      {"透明标签12", {11, 940, 216, -1}},  {"透明标签20", {11, 914, 216, -1}},
      {"透明标签13", {11, 964, 216, -1}},  {"透明标签14", {11, 988, 216, -1}},
      {"透明标签50", {0, 1031, 216, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    // geometry() is relative to each control's parent widget.
    QRect g = find(c.control)->geometry();
    EXPECT_EQ(g.x(), c.expected.x());
    EXPECT_EQ(g.y(), c.expected.y());
    if (c.expected.width() >= 0) {
      EXPECT_EQ(g.width(), c.expected.width());
    }
    if (c.expected.height() >= 0) {
      EXPECT_EQ(g.height(), c.expected.height());
    }
  }
  // The cross-border controls line up with the panel's cart, which stands
  // whole inside the screen's right edge (448 wide, 8 in from the edge).
  auto* panel = find("分组框1");
  for (const char* name : {"跨境商品购物车lb", "线上结算", "透明标签18", "码上购物检测框"}) {
    QWidget* control = panel->findChild<QWidget*>(name);
    // The panel-relative x plus the panel's own x gives the screen position, 1464 for each of
    // these controls.
    EXPECT_EQ(control->x() + panel->x(), 1920 - 456) << name;
    EXPECT_LE(control->x() + panel->x() + control->width(), 1920) << name;
  }
  // This button is checked in the panel's own coordinates: 1569, which is 1785 on screen with the
  // panel at 216.
  EXPECT_EQ(panel->findChild<QWidget*>("图形按钮20")->x(), 1920 - 351);
}

TEST_F(CashierWindowTest, CreationFillsTheLabelsPicturesAndFirstSale) {
  // A real picture as the shop's QR code; no logo file: the logo stays empty.
  QByteArray qr = make_qr_image("shop", 0, 4, 1.0);
  // The QR file is written as raw bytes, and the window must hand back exactly those bytes.
  write_file_atomically(tdb.run_dir() / "1.jpg", qr.toStdString(), 0644);
  ShopSettings(tdb.run_dir()).set_shop_name("测试小店");
  CashierWindow& w = open();
  // The title is the shop name, three spaces, then the window caption.
  EXPECT_EQ(w.windowTitle(), "测试小店   主窗口");
  EXPECT_EQ(find<QLabel>("透明标签50")->text(), "程序版本:2.1.3.2");
  EXPECT_EQ(find<QLabel>("透明标签12")->text(), "商店名称：测试小店");
  EXPECT_EQ(find<QLabel>("透明标签13")->text(), "收 银 员：收银员甲");
  EXPECT_EQ(find<QLabel>("透明标签14")->text(), "账号权限：管理员");
  EXPECT_TRUE(find<QLabel>("透明标签1")->text().startsWith("系统公告："));
  EXPECT_EQ(w.shop_qr_picture(), qr);
  EXPECT_FALSE(find<QLabel>("图片框6")->pixmap().isNull());
  // No logo file exists, so the logo label has no pixmap.
  EXPECT_TRUE(find<QLabel>("图片框7")->pixmap().isNull());
  // 2016-08-11 06:20:30 and five random digits.
  std::string number = w.sale().order_number();
  EXPECT_EQ(number.substr(0, 12), "201681162030");
  // Twelve digits from the clock, with fields not zero-padded, plus five random digits make
  // seventeen.
  EXPECT_EQ(number.size(), 17u);
  EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_FALSE(w.order_qr_picture().isEmpty());
  // A fresh sale shows a zero total and zero items.
  EXPECT_EQ(find<QLabel>("透明标签3")->text(), "￥0");
  EXPECT_EQ(find<QLabel>("透明标签2")->text(), "共计 0 件商品");
  // The clock timer ticks once a second.
  EXPECT_EQ(w.findChild<QTimer*>("时钟1")->interval(), 1000);
}

TEST_F(CashierWindowTest, StartsTheSidePrograms) {
  struct Case {
    const char* alarm;
    const char* notices;
    bool tixo_file;
    std::vector<std::string> started;
  };
  const std::string stalvio = (tdb.run_dir() / "stalvio").string(), tixo = (tdb.run_dir() / "tixo").string();
  // Only the exact text 真 switches a program on: 假 and 真的 start nothing. Notices also need the
  // tixo file to exist.
  const Case cases[] = {
      {"真", "真", true, {stalvio, tixo}},
      {"假", "真", true, {tixo}},
      {"真的", "", true, {}},
      // A missing program is passed over without a word.
      {"真", "真", false, {stalvio}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.alarm) + "/" + c.notices);
    // stalvio is rewritten for each case, while tixo is removed first and recreated only when the
    // case wants it.
    write_file_atomically(stalvio, "#!/bin/sh\n", 0755);
    std::filesystem::remove(tixo);
    if (c.tixo_file) write_file_atomically(tixo, "#!/bin/sh\n", 0755);
    ShopSettings(tdb.run_dir()).set_stock_alarm(c.alarm);
    ShopSettings(tdb.run_dir()).set_order_notices(c.notices);
    processes.started.clear();
    open();
    std::vector<std::string> started;
    for (auto& s : processes.started) {
      started.push_back(s.program);
      // Each program is started without arguments.
      EXPECT_TRUE(s.arguments.empty());
    }
    EXPECT_EQ(started, c.started);
    // No message box appears, even when tixo is missing.
    EXPECT_TRUE(boxes.shown.empty());
    delete window.data();
  }
}

TEST_F(CashierWindowTest, ClockShowsTheLongDateTime) {
  CashierWindow& w = open();
  clock.set({2016, 8, 11, 6, 20, 30});
  // update_cashier_clock reads the fixture's clock, so the label follows clock.set at once.
  TillProbe::update_cashier_clock(w);
  EXPECT_EQ(find<QLabel>("透明标签15")->text(), "2016年8月11日6时20分30秒");
  clock.set({2016, 8, 12, 0, 0, 0});
  TillProbe::update_cashier_clock(w);
  // At exactly midnight the time part is dropped and only the date shows.
  EXPECT_EQ(find<QLabel>("透明标签15")->text(), "2016年8月12日");
}

TEST_F(CashierWindowTest, PanelsFollowTheirSideBarToggles) {
  open();
  auto* cross = find<QPushButton>("图形按钮6");
  auto* held = find<QPushButton>("图形按钮9");
  window->show();
  // The panel starts hidden, and each click on its toggle flips it.
  EXPECT_FALSE(find("分组框1")->isVisible());
  cross->click();
  EXPECT_TRUE(find("分组框1")->isVisible());
  cross->click();
  EXPECT_FALSE(find("分组框1")->isVisible());
  // The second toggle shows 分组框3.
  held->click();
  EXPECT_TRUE(find("分组框3")->isVisible());
  EXPECT_TRUE(find<QPushButton>("图形按钮7")->isCheckable());
}

}  // namespace
}  // namespace kasvel
