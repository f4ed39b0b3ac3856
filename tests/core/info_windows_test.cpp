// The about, update-notes and shortcut-help windows, opened by name as the
// till opens them.

#include "info_windows.h"
#include "loopback_http_server.h"
#include "run_directory.h"
#include "shop_settings.h"
#include "test_services.h"
#include "window_names.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdio>

namespace kasvel {
namespace {

using namespace test;
namespace names = window_names;

// Fixture for the about, update-notes and shortcut-help windows: each test gets them registered
// afresh on the test services. `tdb` must stay declared above `tsv`, because members are built in
// declaration order and `tsv` is built from `tdb`.
class InfoWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override { register_info_windows(tsv.windows, tsv.services); }

  // Opens a window by name and hands it to `look` while it is open.
  void open(std::string_view name, const std::function<void(QDialog&)>& look) {
    // The hook is cleared again after the open so that no later open calls a `look` whose captured
    // locals have gone out of scope.
    tsv.opener.on_open = look;
    ASSERT_TRUE(tsv.windows.open(name, nullptr));
    tsv.opener.on_open = nullptr;
  }

  // A missing label fails the test with its name and gives empty text, so the caller's own checks
  // still run instead of reaching through a null pointer.
  static QString label(QDialog& w, const char* name) {
    auto* l = w.findChild<QLabel*>(QString::fromUtf8(name));
    EXPECT_NE(l, nullptr) << name;
    return l ? l->text() : QString();
  }
  // Same lookup as `label`; a missing label gives an empty pixmap, which the callers' isNull
  // checks then report.
  static QPixmap picture(QDialog& w, const char* name) {
    auto* l = w.findChild<QLabel*>(QString::fromUtf8(name));
    EXPECT_NE(l, nullptr) << name;
    return l ? l->pixmap() : QPixmap();
  }

  TestDatabase tdb;
  TestServices tsv{tdb};
};

// The about window's account line depends on the session role when the window opens: the store's
// name for one role, a prompt to log in with the managing account for the other.
TEST_F(InfoWindowsTest, AboutShowsTheAccountOnlyToAnAdministrator) {
  struct Case {
    const char* role;
    std::string account;
  };
  const Case kCases[] = {
      {"管理员", "安卓版收银管理系统登录帐号为：" + tdb.store_name()},
      {"收银员", "安卓版收银管理系统登录帐号为：请登管理帐号！"},
  };
  ShopSettings(tdb.run_dir()).set_phone_app_page("http://127.0.0.1:8088/app.html");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.role);
    // Set before each open because the window reads the role as it is built, as the two different
    // expected lines show.
    tsv.session.role = c.role;
    open(names::kAboutWindow, [&](QDialog& w) {
      EXPECT_EQ(w.windowTitle(), "关于");
      EXPECT_EQ(w.size(), QSize(704, 378));
      EXPECT_EQ(label(w, "透明标签6").toStdString(), c.account);
      EXPECT_EQ(label(w, "透明标签1"), "产品版本：2.0");
      EXPECT_EQ(label(w, "透明标签2"), "程序版本：2.1.3.2");
      EXPECT_TRUE(label(w, "透明标签3").startsWith("      [测试小店]"));
      EXPECT_EQ(label(w, "透明标签7"), "扫一扫下载");
      EXPECT_EQ(label(w, "透明标签5").count("\n\n"), 6);
    });
  }
  // The opener records one class name per open, so the two cases give exactly two entries.
  EXPECT_EQ(tsv.opener.opened, (std::vector<std::string>{"AboutWindow", "AboutWindow"}));
}

TEST_F(InfoWindowsTest, AboutShowsTheLogoWhenThereIsOneAndTheAppsQrCode) {
  const std::string app = "http://127.0.0.1:8088/app.html";
  ShopSettings(tdb.run_dir()).set_phone_app_page(app);
  // A 300 by 100 picture, larger than the 160 by 50 the window may show, so the checks below prove
  // the logo is shrunk to fit.
  QImage logo(300, 100, QImage::Format_RGB32);
  logo.fill(Qt::red);
  // The window looks for the logo under this name in the run directory; removing it at the end of
  // the test shows the picture box then stays empty.
  const auto logo_file = tdb.run_dir() / "pclogo.jpg";
  ASSERT_TRUE(logo.save(QString::fromStdString(logo_file.string()), "JPG"));
  open(names::kAboutWindow, [&](QDialog& w) {
    const QPixmap shown = picture(w, "图片框3");
    ASSERT_FALSE(shown.isNull());
    EXPECT_LE(shown.width(), 160);
    EXPECT_LE(shown.height(), 50);
    // The QR picture reads back as the app's address.
    const QPixmap qr = picture(w, "图片框2");
    ASSERT_FALSE(qr.isNull());
    const auto png = tdb.run_dir() / "qr.png";
    // The QR picture is enlarged to 320 by 320 and saved, so that zbarimg can read it back from a
    // file.
    ASSERT_TRUE(qr.toImage().scaled(320, 320).save(QString::fromStdString(png.string()), "PNG"));
    FILE* pipe = ::popen(("zbarimg -q --raw --nodbus -Sbinary " + png.string()).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[256] = {};
    // At most 255 bytes are read, so the buffer keeps a terminating zero. Only the first
    // app.size() characters are compared, so a line end after the address in zbarimg's output does
    // not matter.
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, pipe);
    ::pclose(pipe);
    EXPECT_EQ(std::string(buffer, n).substr(0, app.size()), app);
  });
  std::filesystem::remove(logo_file);
  open(names::kAboutWindow, [&](QDialog& w) { EXPECT_TRUE(picture(w, "图片框3").isNull()); });
}

TEST_F(InfoWindowsTest, UpdateNotesAreFetchedAsGbkTextAndAFailureLeavesThemEmpty) {
  LoopbackHttpServer server;
  // The window fetches the notes from the loopback server each time it opens.
  ShopSettings(tdb.run_dir()).set_update_notes_page(server.url("/gengxin.txt").toStdString());
  struct Case {
    const char* name;
    QByteArray status;
    QByteArray body;
    QString shown;
  };
  const Case kCases[] = {
      // "修复打印" in GBK.
      {"served", "200 OK", QByteArray("\xd0\xde\xb8\xb4\xb4\xf2\xd3\xa1"), "修复打印"},
      {"not found", "404 Not Found", QByteArray("gone"), ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Status and body are set before each open because the fetch happens while the window is being
    // opened.
    server.status = c.status;
    server.body = c.body;
    open(names::kUpdateNotesWindow, [&](QDialog& w) {
      EXPECT_EQ(w.windowTitle(), "更新内容");
      auto* box = w.findChild<QPlainTextEdit*>("编辑框1");
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->toPlainText(), c.shown);
    });
  }
  // Nothing listens: the window opens empty all the same.
  server.close();
  // With the server closed, the connection fails and the box is empty. The child is used without a
  // null check because the cases above already showed it exists.
  open(names::kUpdateNotesWindow, [&](QDialog& w) {
    EXPECT_TRUE(w.findChild<QPlainTextEdit*>("编辑框1")->toPlainText().isEmpty());
  });
}

TEST_F(InfoWindowsTest, ShortcutHelpStaysOpenBesideItsOwner) {
  QWidget till;
  till.show();
  // show, unlike open, returns at once and leaves the window open as a child of `till`; that is
  // why it can be found through `till` just below.
  ASSERT_TRUE(tsv.windows.show(names::kShortcutHelpWindow, &till));
  auto* help = till.findChild<QDialog*>("ShortcutHelpWindow");
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_FALSE(help->isModal());
  EXPECT_EQ(help->size(), QSize(484, 365));
  ASSERT_NE(help->findChild<QWidget*>("窗口EX1"), nullptr);
  const QString keys = help->findChild<QLabel*>("标签EX1")->text();
  // Eleven shortcut lines, separated by blank lines.
  EXPECT_EQ(keys.split("\n\n").size(), 11);
  EXPECT_TRUE(keys.startsWith("通用关闭子窗口快捷键：ESC\n\n快速切换条码输入：Ctrl+数字键1"));
  EXPECT_TRUE(keys.endsWith("批量打折：F8\n\n商品快速挂单：F6"));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // Asked for again while it is open: the same window, raised, not a copy
  // on top of it.
  ASSERT_TRUE(tsv.windows.show(names::kShortcutHelpWindow, &till));
  // shown lists the open instances for the owner: exactly one, and the same pointer as before.
  EXPECT_EQ(tsv.windows.shown(names::kShortcutHelpWindow, &till), std::vector<QDialog*>{help});
  // Its own close button closes it, whatever the desktop draws around it.
  QPointer<QDialog> alive(help);
  help->findChild<QPushButton*>("关闭")->click();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
  // Closed, it opens anew.
  ASSERT_TRUE(tsv.windows.show(names::kShortcutHelpWindow, &till));
  // A second show after the close gives exactly one window again.
  EXPECT_EQ(tsv.windows.shown(names::kShortcutHelpWindow, &till).size(), 1u);
}

}  // namespace
}  // namespace kasvel
