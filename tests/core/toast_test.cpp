#include "export_progress_window.h"
#include "please_wait_window.h"
#include "test_database.h"
#include "toast_window.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace kasvel {
namespace {

class ScreenToastTest : public ::testing::Test {
 protected:
  QLabel* label() { return toast.window().findChild<QLabel*>(QStringLiteral("标签1")); }
  QFrame* shape_box() { return toast.window().findChild<QFrame*>(QStringLiteral("外形框1")); }

  ScreenToast toast{0};  // does not hold
};

TEST_F(ScreenToastTest, ShowsTheTextCentredAboveTheMiddleThenHides) {
  toast.show_styled("保存成功！", 0, 0, 0, "", 0, 300, 100);

  ASSERT_NE(label(), nullptr);
  ASSERT_NE(shape_box(), nullptr);
  EXPECT_EQ(label()->text(), QStringLiteral("保存成功！"));
  EXPECT_FALSE(toast.window().isVisible());
  EXPECT_EQ(toast.window().size(), QSize(300, 100));
  EXPECT_EQ(shape_box()->geometry(), QRect(0, 0, 300, 100));
  EXPECT_EQ(label()->geometry(), QRect(2, 2, 296, 96));
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(toast.window().pos(), QPoint(screen.x() + (screen.width() - 300) / 2,
                                         screen.y() + (screen.height() - 100) / 2 - 20));
}

TEST_F(ScreenToastTest, SizeChangesOnlyWhenWidthAndHeightAreBothGiven) {
  struct Case {
    int width;
    int height;
    QSize expected;
  };
  const Case kCases[] = {
      {500, 100, {500, 100}},
      {0, 0, {500, 100}},      // a toast without a size keeps the last one
      {700, 0, {500, 100}},    // half a size is no size
      {0, 300, {500, 100}},
      {300, 100, {300, 100}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    toast.show_styled("对不起，您没有使用权限！", 0, 0, 0, "", 0, c.width, c.height);
    EXPECT_EQ(toast.window().size(), c.expected);
    EXPECT_EQ(label()->geometry(),
              QRect(2, 2, c.expected.width() - 4, c.expected.height() - 4));
  }
}

TEST_F(ScreenToastTest, LongTextIsCutNotEnlarged) {
  toast.show_styled(std::string(400, 'W'), 0, 0, 0, "", 0, 300, 100);
  EXPECT_EQ(toast.window().size(), QSize(300, 100));
  EXPECT_EQ(label()->size(), QSize(296, 96));
}

TEST_F(ScreenToastTest, BorderStyleMapsToPenKinds) {
  struct Case {
    int style;
    int pen_kind;
  };
  const Case kCases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 0}, {0, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.style);
    toast.show_styled("x", c.style);
    EXPECT_EQ(toast.window().border_style(), c.pen_kind);
  }
}

TEST_F(ScreenToastTest, ColoursAndFontStayUntilChanged) {
  toast.show_styled("a", 0, 0xFF0000, 0x00FF00, "WenQuanYi Micro Hei", 20);
  toast.show_styled("b");  // gives nothing: keeps the look of the call before

  EXPECT_EQ(toast.window().border_colour(), QColor(255, 0, 0));
  EXPECT_EQ(label()->palette().color(QPalette::Window), QColor(255, 0, 0));
  EXPECT_EQ(label()->palette().color(QPalette::WindowText), QColor(0, 255, 0));
  EXPECT_EQ(label()->font().family(), QStringLiteral("WenQuanYi Micro Hei"));
  EXPECT_EQ(label()->font().pointSize(), 20);
  EXPECT_EQ(label()->text(), QStringLiteral("b"));
}

TEST_F(ScreenToastTest, IsOpaqueAndShownWhileItHolds) {
  ScreenToast held(30);
  bool seen_opaque = false;
  // Timers keep running during the hold; only user input waits.
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (held.window().isVisible() && held.window().windowOpacity() == 1.0 &&
        held.window().label()->text() == QStringLiteral("请稍候"))
      seen_opaque = true;
  });
  probe.start(5);
  held.show_styled("请稍候");
  probe.stop();
  EXPECT_TRUE(seen_opaque);
  EXPECT_FALSE(held.window().isVisible());
}

std::vector<PleaseWaitWindow*> please_wait_windows() {
  std::vector<PleaseWaitWindow*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* p = dynamic_cast<PleaseWaitWindow*>(w)) found.push_back(p);
  return found;
}

TEST(PleaseWait, TheWindowShowsExactlyAsLongAsTheScopeAndServesTheNextWait) {
  ScreenWaitNotice notice(0);
  Databases databases;
  PleaseWaitWindow* shown = nullptr;
  {
    PleaseWait wait(notice, databases);
    const auto windows = please_wait_windows();
    ASSERT_EQ(windows.size(), 1u);
    PleaseWaitWindow* window = windows.front();
    shown = window;
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_EQ(window->size(), QSize(207, 36));
    EXPECT_NE(window->findChild<QFrame*>(QStringLiteral("窗口EX1")), nullptr);
    auto* picture = window->findChild<QWidget*>(QStringLiteral("图片框EX1"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), QSize(45, 45));
    auto* label = window->findChild<QLabel*>(QStringLiteral("标签EX1"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("数据正在传输请稍后..."));
    {
      PleaseWait inner(notice, databases);
      EXPECT_EQ(&notice.window(), shown);
    }
    EXPECT_TRUE(window->isVisible());  // until the outer wait ends
  }
  EXPECT_FALSE(shown->isVisible());
  {
    PleaseWait next(notice, databases);
    EXPECT_EQ(&notice.window(), shown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(please_wait_windows().size(), 1u);
  }
}

TEST(PleaseWait, AQuickWaitShowsNothingAndASlowOneShowsAtItsNextStatement) {
  test::TestDatabase tdb;
  Databases databases;
  databases.store_db.replace(tdb.connect_store());
  const DbHandle db = databases.store_db;
  ScreenWaitNotice notice(60 * 60 * 1000);
  {
    PleaseWait quick(notice, databases);
    db_execute(db, "select 1");
    EXPECT_FALSE(notice.window().isVisible());
  }
  notice.set_delay_ms(0);
  {
    PleaseWait slow(notice, databases);
    EXPECT_TRUE(notice.window().isVisible());
    notice.window().hide();  // as if the delay ran out only now
    // A background reader's statement on the same connection is not the wait's.
    std::thread([&] { db_execute(db, "select 1"); }).join();
    EXPECT_FALSE(notice.window().isVisible());
    db_execute(db, "select 1");
    EXPECT_TRUE(notice.window().isVisible());
  }
}

TEST(PleaseWait, AWaitOfOneLongStatementShowsAtOnce) {
  ScreenWaitNotice notice;  // as the program has it
  Databases databases;
  PleaseWaitWindow* window = nullptr;
  {
    PleaseWait wait(notice, databases, PleaseWait::Show::AtOnce);
    window = &notice.window();
    EXPECT_TRUE(window->isVisible());
  }
  EXPECT_FALSE(window->isVisible());
  notice.set_delay_ms(60 * 60 * 1000);
  {
    PleaseWait outer(notice, databases);
    EXPECT_FALSE(notice.window().isVisible());
    {
      PleaseWait inner(notice, databases, PleaseWait::Show::AtOnce);
      EXPECT_TRUE(notice.window().isVisible());
    }
    EXPECT_TRUE(notice.window().isVisible());  // until the outer wait ends
  }
  EXPECT_FALSE(window->isVisible());
}

// A window that comes while a read holds the notice is over it (the notice
// steps aside) until it hides or goes; a window up before the read began
// stays below it, and so does a tool tip. A wait begun while such a window
// is up is that window's own: the notice comes over the window for as long
// as the wait runs, and steps aside again once it ends, for the window is
// still over the read's notice.
TEST(PleaseWait, AWindowThatCameWhileTheNoticeWasHeldIsOverItUntilItGoes) {
  ScreenWaitNotice notice(0);
  Databases databases;
  QWidget before;
  before.show();
  auto read = std::make_unique<NoticeForRead>(notice, PleaseWait::Show::AtOnce);
  EXPECT_TRUE(notice.shown());
  auto dialog = std::make_unique<QWidget>();
  dialog->show();
  EXPECT_FALSE(notice.shown());
  {
    PleaseWait wait(notice, databases, PleaseWait::Show::AtOnce);
    EXPECT_TRUE(notice.shown());
    {
      QWidget tip(nullptr, Qt::ToolTip);
      tip.show();
      EXPECT_TRUE(notice.shown());
    }
    {
      QWidget progress;
      progress.show();
      EXPECT_FALSE(notice.shown());
      progress.hide();
      EXPECT_TRUE(notice.shown());
    }
  }
  EXPECT_FALSE(notice.shown());
  dialog.reset();  // destroyed while shown
  EXPECT_TRUE(notice.shown());
  read.reset();
  EXPECT_FALSE(notice.shown());
  // Not held: a window shown now is below the next hold's notice.
  QWidget after;
  after.show();
  PleaseWait next(notice, databases, PleaseWait::Show::AtOnce);
  EXPECT_TRUE(notice.shown());
}

TEST(ExportProgress, FollowsTheRowsWrittenAndGoesWithItsOwner) {
  auto* owner = new QWidget;
  auto* window = new ExportProgressWindow(owner);
  QPointer<ExportProgressWindow> alive(window);

  EXPECT_EQ(window->windowTitle(), QStringLiteral("正在导出，请稍候......"));
  EXPECT_EQ(window->size(), QSize(376, 26));
  EXPECT_NE(window->findChild<QFrame*>(QStringLiteral("窗口EX1")), nullptr);
  auto* plain = window->findChild<QProgressBar*>(QStringLiteral("进度条1"));
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->isHidden());
  auto* timer = window->findChild<QTimer*>(QStringLiteral("时钟1"));
  ASSERT_NE(timer, nullptr);
  EXPECT_FALSE(timer->isActive());

  auto* bar = window->findChild<QProgressBar*>(QStringLiteral("进度条EX1"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->geometry(), QRect(0, 0, 376, 26));
  window->set_maximum(3);
  window->set_position(2);
  EXPECT_EQ(bar->value(), 2);
  window->advance();
  EXPECT_EQ(bar->value(), 3);
  window->advance();  // past the last row the bar stays full
  EXPECT_EQ(bar->value(), 3);
  EXPECT_EQ(bar->maximum(), 3);

  delete owner;
  EXPECT_TRUE(alive.isNull());
}

}  // namespace
}  // namespace kasvel
