#include "qt_message_box.h"

#include "text_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace kasvel {
namespace {

// The Qt message box itself, driven by keys the way a cashier would: its
// buttons speak Chinese, Enter takes the default button, and the window
// below is active again once it has closed.
TEST(QtMessageBoxTest, ChineseButtonsEnterTakesTheDefaultAndTheWindowBelowGetsTheKeys) {
  ASSERT_TRUE(load_qt_chinese_translations());
  QWidget till;
  till.resize(300, 200);
  till.show();
  till.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&till));

  struct Case {
    const char* what;
    Buttons buttons;
    int default_answer;  // -1: ask without naming one
    int enter_gives;
    QStringList captions;
  };
  const Case kCases[] = {
      {"a question whose Yes cannot be undone", Buttons::YesNo, answer::kNo, answer::kNo,
       {"是(&Y)", "否(&N)"}},
      {"a plain question", Buttons::YesNo, -1, answer::kYes, {"是(&Y)", "否(&N)"}},
      {"a notice", Buttons::Ok, -1, answer::kOk, {"确定"}},
      {"OK or cancel, cancel the default", Buttons::OkCancel, answer::kCancel, answer::kCancel,
       {"确定", "取消"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QStringList captions;
    // Looks for the open box while its own event loop runs, reads it and
    // presses Enter on it.
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->isVisible()) continue;
        driver.stop();
        for (QAbstractButton* b : box->buttons()) captions << b->text();
        QTest::keyClick(box, Qt::Key_Return);
        return;
      }
    });
    driver.start();
    QtMessageBox qt_box;
    const int answer = c.default_answer < 0
                           ? qt_box.ask("要继续吗？", "温馨提示：", c.buttons, Icon::Question)
                           : qt_box.ask_with_default("要继续吗？", "温馨提示：", c.buttons,
                                                     Icon::Question, c.default_answer);
    EXPECT_EQ(answer, c.enter_gives);
    captions.sort();
    QStringList expected = c.captions;
    expected.sort();
    EXPECT_EQ(captions, expected);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&till));
  }
}

// The open message box, once it shows.
QMessageBox* open_box() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
  return nullptr;
}

// A search window whose search tells a failure in a box, closed by each way
// a cashier closes a box: the Enter that searched goes no further once the
// box is closed (Qt would hand it on to the window's default button, which
// searches again), and the key that closed the box, held a moment, neither
// searches again, nor types, nor closes the window below.
TEST(QtMessageBoxTest, TheKeysOfABoxActOnNothingBelowIt) {
  QDialog below;
  below.resize(400, 120);
  auto* search = new TextBox("编辑框1", &below);
  search->setGeometry(10, 10, 200, 30);
  // A plain button of a dialog: Qt makes it the default, taken by Enter.
  auto* find = new QPushButton("查找", &below);
  find->setGeometry(220, 10, 90, 30);
  QtMessageBox boxes;
  int searches = 0;
  int finds = 0;
  QObject::connect(search, &QLineEdit::returnPressed, [&] {
    ++searches;
    boxes.tell("无法查询商品，请稍后重试：数据库未连接", kNoticeTitle, Icon::Warning);
  });
  QObject::connect(find, &QPushButton::clicked, [&] { ++finds; });
  below.show();
  below.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&below));
  search->setFocus();
  ASSERT_TRUE(find->isDefault());

  struct Case {
    const char* what;
    std::function<void(QMessageBox&)> close;
    Qt::Key key;  // the key that closed the box, Qt::Key_unknown for none
    const char* text;
  };
  const auto button = [](QMessageBox& box) { return box.defaultButton(); };
  const Case kCases[] = {
      {"Enter", [](QMessageBox& box) { QTest::keyPress(&box, Qt::Key_Return); }, Qt::Key_Return,
       "\r"},
      {"Esc", [](QMessageBox& box) { QTest::keyPress(&box, Qt::Key_Escape); }, Qt::Key_Escape,
       "\x1b"},
      // A button takes Space on its release.
      {"Space",
       [&](QMessageBox& box) {
         QTest::keyPress(button(box), Qt::Key_Space);
         QTest::keyRelease(button(box), Qt::Key_Space);
       },
       Qt::Key_Space, " "},
      {"确定 clicked",
       [&](QMessageBox& box) { QTest::mouseClick(button(box), Qt::LeftButton); },
       Qt::Key_unknown, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    searches = 0;
    finds = 0;
    search->clear();
    // Closes every box that comes the same way.
    int closed = 0;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      QMessageBox* box = open_box();
      if (!box) return;
      // The Enter that searched is let go while the box is up.
      if (closed == 0) QTest::keyRelease(box, Qt::Key_Return);
      c.close(*box);
      if (!box->isVisible()) ++closed;
    });
    driver.start();
    QTest::keyPress(search, Qt::Key_Return);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(finds, 0);
    if (c.key != Qt::Key_unknown) {
      // Held a moment: the key repeats, then is let go.
      QTest::simulateEvent(search, true, c.key, Qt::NoModifier, c.text, true);
      QTest::simulateEvent(search, false, c.key, Qt::NoModifier, c.text, true);
      QTest::simulateEvent(search, true, c.key, Qt::NoModifier, c.text, true);
      QTest::simulateEvent(search, false, c.key, Qt::NoModifier, c.text, false);
    }
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(finds, 0);
    EXPECT_EQ(search->text(), "");
    EXPECT_TRUE(below.isVisible());
    // Keys pressed anew act as ever.
    QTest::keyClicks(search, "a b");
    EXPECT_EQ(search->text(), "a b");
  }
}

}  // namespace
}  // namespace kasvel
