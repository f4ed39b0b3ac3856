#include "cashier_fixture.h"
#include "cart_lines.h"
#include "till_probe.h"
#include "run_directory.h"
#include "sql_quote.h"
#include "text_box.h"
#include "window_opener.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace kasvel {
namespace {

using namespace test;

class HotkeysTest : public CashierFixture {
 protected:
  CashierWindow& till() {
    open();
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    find<TextBox>("编辑框1")->setFocus();
    return *window;
  }
  void line(const char* name) {
    test::put_lines(window->sale(), {{"1", name, "2", "1", "1", "2", "2", "7", "5", "1", "0", ""}});
  }
  QWidget* focused() { return QApplication::focusWidget(); }
  // Typed key by key into whatever has the keyboard at each key, as a
  // scanner types.
  void type(const char* keys) {
    for (const char* k = keys; *k; ++k) QTest::keyClick(focused(), *k);
  }
  int mode() { return find<QComboBox>("组合框1")->currentIndex(); }
};

TEST_F(HotkeysTest, CtrlDigitsSwitchTheEntryModeWithTheModifierPressedLast) {
  till();
  QWidget* box = focused();
  QTest::keyPress(box, Qt::Key_Control);
  QTest::keyClick(box, Qt::Key_2, Qt::ControlModifier);
  EXPECT_EQ(mode(), 1);
  QTest::keyClick(box, Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(mode(), 0);
  // Shift pressed and released while Ctrl is held: the modifier is gone.
  // (Raw presses: QTest would press Ctrl again for a key with Ctrl.)
  QTest::keyPress(box, Qt::Key_Control);
  QTest::keyPress(box, Qt::Key_Shift);
  QTest::keyRelease(box, Qt::Key_Shift);
  QTest::keyClick(box, Qt::Key_2);
  EXPECT_EQ(mode(), 0);
  // The number pad's 2 is another key.
  QTest::keyPress(box, Qt::Key_Control);
  QTest::keyClick(box, Qt::Key_2, Qt::KeypadModifier);
  EXPECT_EQ(mode(), 0);
  // Ctrl still held: the main keyboard's 2 switches.
  QTest::keyClick(box, Qt::Key_2);
  EXPECT_EQ(mode(), 1);
  QTest::keyRelease(box, Qt::Key_Control);
  QTest::keyClick(box, Qt::Key_1);
  EXPECT_EQ(mode(), 1);
}

// Ctrl+3 opens the keyword search whatever the caption of its mode reads.
TEST_F(HotkeysTest, CtrlThreeOpensTheKeywordSearchWhateverItsCaptionReads) {
  till();
  find<QComboBox>("组合框1")->setItemText(2, "搜索");
  QWidget* box = focused();
  QTest::keyPress(box, Qt::Key_Control);
  QTest::keyClick(box, Qt::Key_3, Qt::ControlModifier);
  QTest::keyRelease(box, Qt::Key_Control);
  EXPECT_EQ(mode(), 2);
  EXPECT_EQ(opener.opened, std::vector<std::string>{"KeywordSearchWindow"});
}

TEST_F(HotkeysTest, FocusKeysAndTheMemberKey) {
  till();
  tdb.exec("insert into xzhy set hykh6='M1',hyfl6='银卡',hyxm6='李四',ye6='5',jf6='1'");
  QTest::keyClick(focused(), Qt::Key_F4);
  EXPECT_EQ(focused(), find("编辑框2"));
  QTest::keyClick(focused(), Qt::Key_F5);  // empty card box: back to the barcode box
  EXPECT_EQ(focused(), find("编辑框1"));
  find<TextBox>("编辑框3")->set_text("M1");
  QTest::keyClick(focused(), Qt::Key_F5);
  EXPECT_EQ(find<QLabel>("透明标签5")->text(), "李四");
  // F11 focuses the card box, which hands the focus to the barcode box.
  QTest::keyClick(find("编辑框2"), Qt::Key_F11);
  EXPECT_EQ(focused(), find("编辑框1"));
}

// While offline the till locks its boxes and holds the keyboard itself,
// where Qt would hand it to a box left enabled. Once the lock lifts, a scan
// goes into the barcode box again, not into a no-code sale; the clock's
// ticks while online leave the keyboard where the cashier put it.
TEST_F(HotkeysTest, TheBarcodeBoxHasTheKeyboardAgainOnceTheOfflineLockLifts) {
  tdb.exec("insert into spzj set tm2='6901',pm2='可乐',xsj2='3',hyj2='3',jhj2='1',jhl2='50',"
           "fl2='饮料',spzt2='启用',jsjf2='启用',yxdz2='启用'");
  till();
  QWidget* barcode = find("编辑框1");
  QWidget* no_code = find("编辑框2");
  ASSERT_EQ(focused(), barcode);
  for (int tick = 0; tick < 2; ++tick) window->set_cashier_controls_enabled(false);
  EXPECT_NE(focused(), barcode);
  window->set_cashier_controls_enabled(true);
  EXPECT_EQ(focused(), barcode);
  QTest::keyClicks(focused(), "6901");
  QTest::keyClick(focused(), Qt::Key_Return);
  ASSERT_EQ(window->sale().line_count(), 1);
  EXPECT_EQ(window->sale().lines()[0].name, "可乐");
  EXPECT_EQ(find<TextBox>("编辑框2")->text(), "");

  QTest::keyClick(focused(), Qt::Key_F4);
  ASSERT_EQ(focused(), no_code);
  for (int tick = 0; tick < 2; ++tick) window->set_cashier_controls_enabled(true);
  EXPECT_EQ(focused(), no_code);
}

// Whatever is typed while the till is locked offline lands in no box and
// sells nothing; the cashier hears of a scan refused. The first scan once
// the cable is back goes into the barcode box, without waiting for the
// once-a-second look at the network.
TEST_F(HotkeysTest, NothingTypedWhileLockedSellsAndTheFirstScanOnceOnlineDoes) {
  tdb.exec("insert into spzj set tm2='6901',pm2='可乐',xsj2='3',hyj2='3',jhj2='1',jhl2='50',"
           "fl2='饮料',spzt2='启用',jsjf2='启用',yxdz2='启用'");
  register_fake("PaymentWindow");
  register_fake("MemberServiceWindow");
  till();
  line("雪碧");
  tsv.network.online = false;
  for (int tick = 0; tick < 2; ++tick) window->set_cashier_controls_enabled(false);
  struct Case {
    const char* what;
    Qt::Key first;  // pressed before the typing, Qt::Key_unknown for none
    const char* typed;
  };
  const Case kCases[] = {
      {"a scan", Qt::Key_unknown, "6901"},
      {"an amount after F4", Qt::Key_F4, "6901"},
      {"a card after F11", Qt::Key_F11, "M1"},
      {"a scan after F3", Qt::Key_F3, "6901"},
      {"the settle key", Qt::Key_F12, ""},
      {"the member key", Qt::Key_F2, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    toast.texts.clear();
    if (c.first != Qt::Key_unknown) QTest::keyClick(focused(), c.first);
    type(c.typed);
    QTest::keyClick(focused(), Qt::Key_Return);
    for (const char* name : {"编辑框1", "编辑框2", "编辑框3"})
      EXPECT_EQ(find<TextBox>(name)->text(), "") << name;
    EXPECT_EQ(toast.texts,
              std::vector<std::string>{"网络已断开，收银已暂停：刚才扫描或输入的内容没有录入！"});
  }
  QTest::keyClick(focused(), Qt::Key_Delete);
  EXPECT_EQ(window->sale().line_count(), 1);
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(window->sale().no_code_amount(), "");

  tsv.network.online = true;
  type("6901");
  QTest::keyClick(focused(), Qt::Key_Return);
  EXPECT_EQ(focused(), find("编辑框1"));
  ASSERT_EQ(window->sale().line_count(), 2);
  EXPECT_EQ(window->sale().lines()[1].name, "可乐");
  EXPECT_EQ(find<TextBox>("编辑框2")->text(), "");
}

TEST_F(HotkeysTest, SaleKeysActOnlyOnTheTillItself) {
  register_fake("PaymentWindow");
  till();
  QTest::keyClick(focused(), Qt::Key_F12);
  EXPECT_EQ(made["PaymentWindow"], 0);  // empty cart
  line("可乐");
  line("雪碧");
  select_cart_line(0);
  QTest::keyClick(focused(), Qt::Key_Delete);
  EXPECT_EQ(window->sale().line_count(), 1);
  // While a modal window is open (the payment window), Delete there leaves
  // the cart alone.
  opener.on_open = [&](QDialog& d) {
    select_cart_line(0);
    QTest::keyClick(&d, Qt::Key_Delete);
    QTest::keyClick(&d, Qt::Key_F12);
  };
  QTest::keyClick(focused(), Qt::Key_F12);
  EXPECT_EQ(made["PaymentWindow"], 1);
  EXPECT_EQ(window->sale().line_count(), 1);
}

TEST_F(HotkeysTest, SaleKeysActAgainOnceAWindowOpenedFromTheTillCloses) {
  // No window manager here either: nothing but the program makes the till
  // active again after a modal window.
  register_fake("PaymentWindow");
  till();
  line("可乐");
  {
    ExecOpener program_opener;  // the program's own opener, which runs exec
    QDialog opened;
    QTimer::singleShot(0, &opened, &QDialog::accept);
    program_opener.open_modal(opened);
  }
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QTest::keyClick(focused(), Qt::Key_F12);
  EXPECT_EQ(made["PaymentWindow"], 1);
}

TEST_F(HotkeysTest, F10SavesTheTillAsAPicture) {
  till();
  for (int i = 0; i < 2; ++i) {
    toast.show("-");
    QTest::keyClick(focused(), Qt::Key_F10);
    EXPECT_EQ(toast.last_text(), "快照成功，图像文件在安装目录下");
    auto bytes = read_file_bytes(tdb.run_dir() / "pmkz.jpg");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->substr(0, 2), "BM");
  }
}

TEST_F(HotkeysTest, OneHookAtATimeAndNoneAfterTheEnd) {
  CashierWindow& w = till();
  EXPECT_TRUE(tsv.keyboard.installed());
  EXPECT_FALSE(tsv.keyboard.install([](int, int) {}));
  line("可乐");
  TillProbe::exit_program(w);
  EXPECT_FALSE(tsv.keyboard.installed());
  select_cart_line(0);
  QTest::keyClick(cart(), Qt::Key_Delete);
  EXPECT_EQ(w.sale().line_count(), 1);
}

}  // namespace
}  // namespace kasvel
