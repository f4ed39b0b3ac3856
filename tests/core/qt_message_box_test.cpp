#include "qt_message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kasvel
