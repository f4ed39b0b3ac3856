// The updater as the shop owner uses it: versions and notes on opening,
// the update button downloading, checking and installing the release from
// a loopback server, and every failure leaving the till as it was.

#include "fake_platform.h"
#include "file_http_server.h"
#include "numbers.h"
#include "run_directory.h"
#include "scripted_message_box.h"
#include "shop_settings.h"
#include "signing_key.h"
#include "updater_window.h"
#include "zip_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace kasvel {
namespace {

namespace fs = std::filesystem;
using test::read_bytes;
using test::write_bytes;

// Two till processes are listed. kOwnTill runs kasvel from the run folder and kOtherTill runs a
// copy in another folder. Only the first may ever be asked to end.
constexpr int kOwnTill = 4242;
constexpr int kOtherTill = 4343;

class UpdaterWindowTest : public ::testing::Test {
 protected:
  // SetUp clears the server, the shown messages and the process record itself. The failure test
  // calls SetUp again for each case inside one test, where fixture members are not rebuilt.
  void SetUp() override {
    server.files.clear();
    server.requests.clear();
    messages.shown.clear();
    processes = test::RecordingProcesses{};
    root = fs::temp_directory_path() / ("kasvel_renewo_" + std::to_string(::getpid()));
    fs::remove_all(root);
    run = root / "run";
    fs::create_directories(run);
    write_bytes(run / "renewo.txt", "2.1.3.2");
    write_bytes(run / "kasvel", "the old till");
    ::chmod((run / "kasvel").c_str(), 0755);
    const ShopSettings settings(run);
    settings.set_announcement_page(server.url("/gonggao.html").toStdString());
    settings.set_update_notes_page(server.url("/gengxin.txt").toStdString());
    settings.set_update_address_file(server.url("/xiazai.txt").toStdString());
    settings.set_backup_download_page("http://127.0.0.1:9/xiazai.html");
    // The setting holds this fixture's key in base64, so the signatures served by release() verify
    // unless a case changes them.
    settings.set_update_public_key(key.public_base64());

    server.files["/gonggao.html"].body =
        QString("在线公告：【欢迎】-……当前服务器版本：2.1.4.0-2016-08-11").toUtf8();
    // "本次更新：修复打印" in GBK.
    server.files["/gengxin.txt"].body = QByteArray(
        "\xb1\xbe\xb4\xce\xb8\xfc\xd0\xc2\xa3\xba\xd0\xde\xb8\xb4\xb4\xf2\xd3\xa1");
    // The address file holds the archive's URL followed by CRLF; the "no address" case serves only
    // blanks and a line end.
    server.files["/xiazai.txt"].body = (server.url("/release/kasvel.zip") + "\r\n").toUtf8();
    release({{"kasvel", "#!/bin/sh\necho new till\n", 0100755},
             {"lib/libkasvel_core.so", "new library", 0100644}});

    // Each listed process is given as pid, executable path, arguments and working folder.
    processes.listed = {{kOwnTill, (run / "kasvel").string(), {"./kasvel"}, run.string()},
                        {kOtherTill, (root / "other/kasvel").string(), {"./kasvel"},
                         (root / "other").string()}};
  }
  void TearDown() override {
    // The window is destroyed before its run folder is removed.
    window.reset();
    fs::remove_all(root);
  }

  // Serves a release archive of these entries with its signature.
  void release(const std::vector<test::ZipEntry>& entries) {
    // The zip is built in root, outside run. Its bytes are kept in archive, and the server gets
    // both the zip and a signature by key over exactly those bytes. A later call replaces both.
    const fs::path file = root / "release.zip";
    fs::remove(file);
    test::write_zip(file, entries);
    archive = read_bytes(file);
    server.files["/release/kasvel.zip"].body = QByteArray::fromStdString(archive);
    server.files["/release/kasvel.zip.sig"].body = QByteArray::fromStdString(key.sign(archive));
  }

  UpdaterWindow& open() {
    window = std::make_unique<UpdaterWindow>(UpdaterServices{messages, processes, http}, run);
    // Both delays are zeroed before the window is shown and loads its information.
    window->set_restart_delay_ms(0);
    window->set_end_grace_ms(0);
    window->show();
    window->load_update_info();
    return *window;
  }

  template <typename T>
  T* control(const char* name) {
    // Controls are found by the object names the window gives them. A missing one fails the test
    // here and yields null.
    T* w = window->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QString text(const char* name) { return control<QLabel>(name)->text(); }
  QPushButton* button(const char* name) { return control<QPushButton>(name); }

  // Clicks the update button and waits for the download thread's outcome.
  void update() {
    // The spy is attached before the click so a quick finish is still seen. update_running must
    // already be true on return from the click, so the click starts the work and then returns.
    QSignalSpy finished(window.get(), &UpdaterWindow::update_finished);
    button("按钮EX1")->click();
    ASSERT_TRUE(window->update_running());
    ASSERT_TRUE(finished.wait(30000));
  }

  fs::path root, run;
  test::FileHttpServer server;
  test::SigningKey key;
  std::string archive;
  test::ScriptedMessageBox messages;
  test::RecordingProcesses processes;
  QtHttp http;
  std::unique_ptr<UpdaterWindow> window;
};

// The window is 661 by 366. It shows both version labels, the server's notes decoded from GBK and
// an enabled update button. The progress bar runs to 10000. Button 按钮EX4 hands the backup page to
// processes.documents unchanged.
TEST_F(UpdaterWindowTest, OpensWithBothVersionsAndTheNotes) {
  UpdaterWindow& w = open();
  EXPECT_EQ(w.size(), QSize(661, 366));
  EXPECT_EQ(text("标签EX1"), "本地软件版本：");
  EXPECT_EQ(text("标签EX4"), "2.1.3.2");
  EXPECT_EQ(text("标签EX2"), "服务器软件版本：");
  EXPECT_EQ(text("标签EX3"), "2.1.4.0");
  EXPECT_EQ(control<QPlainTextEdit>("编辑框EX1")->toPlainText(), "本次更新：修复打印");
  EXPECT_TRUE(button("按钮EX1")->isEnabled());
  EXPECT_EQ(button("按钮EX1")->text(), "确定更新");
  EXPECT_EQ(control<QProgressBar>("进度条EX1")->maximum(), 10000);

  button("按钮EX4")->click();
  EXPECT_EQ(processes.documents, std::vector<std::string>{"http://127.0.0.1:9/xiazai.html"});
}

// Each case leaves the update button showing only the warning box. The versions are equal, or both
// are empty, or only the label was changed by hand, and the comparison uses the versions read, not
// the label text. In every case the address file is never requested, and no process is ended or
// started.
TEST_F(UpdaterWindowTest, EqualVersionsStartNothing) {
  struct Case {
    const char* name;
    QByteArray page;
    const char* local;
    const char* label;  // written over the installed version's label, or none
  };
  const Case kCases[] = {
      {"same version", QString("当前服务器版本：2.1.3.2-").toUtf8(), "2.1.3.2", nullptr},
      {"both empty", QByteArray("no version here"), "", nullptr},
      // The labels only show the versions read.
      {"label written", QString("当前服务器版本：2.1.3.2-").toUtf8(), "2.1.3.2", "1.0.0.0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    server.files["/gonggao.html"].body = c.page;
    write_bytes(run / "renewo.txt", c.local);
    open();
    if (c.label) control<QLabel>("标签EX4")->setText(c.label);
    button("按钮EX1")->click();
    auto* notice = window->findChild<QMessageBox*>("告警");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->windowTitle(), "告警 :");
    EXPECT_EQ(notice->text(), "程序没有更新文件，请稍后尝试！");
    EXPECT_FALSE(window->update_running());
    EXPECT_EQ(server.requests_for("/xiazai.txt"), 0);
    EXPECT_TRUE(processes.ended.empty());
    EXPECT_TRUE(processes.started.empty());
  }
}

// The 100-byte partial in kasvel.zip.tmp must be resumed from byte 100. The older kasvel.zip must
// be replaced by the new archive, and the .tmp must be gone afterwards.
TEST_F(UpdaterWindowTest, AVerifiedReleaseReplacesTheTillAndStartsIt) {
  // A partial download left by a run that was stopped goes on where it ended.
  write_bytes(run / "kasvel.zip.tmp", archive.substr(0, 100));
  write_bytes(run / "kasvel.zip", "an archive of an earlier update");
  open();
  update();
  EXPECT_TRUE(messages.shown.empty()) << messages.last_text();
  EXPECT_EQ(read_bytes(run / "kasvel"), "#!/bin/sh\necho new till\n");
  struct stat info {};
  ASSERT_EQ(::stat((run / "kasvel").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  EXPECT_EQ(read_bytes(run / "lib/libkasvel_core.so"), "new library");
  EXPECT_EQ(read_bytes(run / "kasvel.zip"), archive);
  EXPECT_FALSE(fs::exists(run / "kasvel.zip.tmp"));
  ASSERT_FALSE(server.requests.empty());
  bool resumed = false;
  for (const auto& r : server.requests)
    if (r.path == "/release/kasvel.zip") resumed = r.range == "bytes=100-";
  EXPECT_TRUE(resumed);
  // The own till asked to end, the other shop's left alone.
  ASSERT_EQ(processes.ended.size(), 1u);
  EXPECT_EQ(processes.ended[0].pid, kOwnTill);
  EXPECT_FALSE(processes.ended[0].force);
  EXPECT_EQ(control<QProgressBar>("进度条EX1")->value(), 10000);
  // The size is archive.size() / 1024 rounded half away from zero to two places and written by
  // number_text. It appears both as file size and as downloaded amount, since the download
  // completed.
  const std::string kb = number_text(round_half_away(archive.size() / 1024.0, 2));
  EXPECT_EQ(text("标签EX5").toStdString(), "  文件大小:" + kb + "KB  已下载:" + kb + "KB  ");
  EXPECT_EQ(button("按钮EX1")->text(), "解压完成，正在运行主程序...");

  // After the pause the new till is started and the updater closes.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !processes.started.empty(); }, 5000));
  EXPECT_EQ(processes.started[0].program, (run / "kasvel").string());
  EXPECT_TRUE(processes.started[0].arguments.empty());
  EXPECT_FALSE(window->isVisible());
}

// Each case changes one thing and then updates. Exactly one message appears, and the till is
// neither ended nor started. kasvel stays old, and no lib or evil appears. again is true for
// download and signature failures and false for unpack refusals. partial_kept tells whether
// kasvel.zip.tmp remains: a cut connection keeps it, a bad signature does not.
TEST_F(UpdaterWindowTest, AFailedUpdateIsShownAndLeavesTheTillRunning) {
  test::SigningKey stranger;
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* message;
    const char* caption;
    bool again;  // the update button may be pressed again
    bool partial_kept;
  };
  const std::vector<Case> kCases = {
      {"archive not found",
       [&] { server.files.remove("/release/kasvel.zip"); },
       "不能打开该URL!", "更新失败，请重新更新！", true, true},
      {"no address",
       [&] { server.files["/xiazai.txt"].body = "  \r\n"; },
       "不能打开该URL!", "更新失败，请重新更新！", true, false},
      {"connection cut",
       [&] { server.files["/release/kasvel.zip"].cut_after = 60; },
       "读文件出错!", "更新失败，请重新更新！", true, true},
      {"signed by someone else",
       [&] {
         // The signature is by another key over the exact archive bytes, so only the key check can
         // refuse it.
         server.files["/release/kasvel.zip.sig"].body =
             QByteArray::fromStdString(stranger.sign(archive));
       },
       "更新包签名无效，已拒绝安装！", "更新失败，请重新更新！", true, false},
      {"archive changed after signing",
       [&] { server.files["/release/kasvel.zip"].body[40] ^= 1; },
       "更新包签名无效，已拒绝安装！", "更新失败，请重新更新！", true, false},
      {"no signature",
       [&] { server.files.remove("/release/kasvel.zip.sig"); },
       "无法获取更新包的签名，请稍后再试！", "更新失败，请重新更新！", true, true},
      {"no public key",
       [&] { ShopSettings(run).set_update_public_key(""); },
       "没有设置有效的更新公钥，无法校验更新包，请手动更新！", "更新失败，请重新更新！", true, false},
      {"signed, but leaves the run directory",
       [&] { release({{"kasvel", "new"}, {"../evil", "x"}}); },
       "更新包中的文件名不安全：../evil", "解压失败，请手动更新！", false, false},
      {"signed, but holds a link",
       [&] { release({{"kasvel", "new"}, {"lib", "/etc", 0120777}}); },
       "更新包含有链接或特殊文件：lib", "解压失败，请手动更新！", false, false},
      // Releases that cannot go into the run directory as it is: refused
      // before the till is ended.
      {"a folder where the till is a file", [&] { release({{"kasvel/inner", "x"}}); },
       "运行目录中已有同名文件，无法放入文件夹：kasvel", "解压失败，请手动更新！", false, false},
      {"a file where a folder is",
       [&] {
         fs::create_directories(run / "docs");
         release({{"kasvel", "new"}, {"docs", "x"}});
       },
       "运行目录中已有同名文件夹，无法放入文件：docs", "解压失败，请手动更新！", false, false},
      {"a file and a folder of one name",
       [&] { release({{"tools", "x"}, {"tools/setup", "y"}}); },
       "更新包中的文件与文件夹同名：tools", "解压失败，请手动更新！", false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // SetUp runs again so each case starts from a fresh folder, served files and process record.
    // window.reset() at the loop's end destroys the window before the next SetUp removes the
    // folder.
    SetUp();
    c.arrange();
    open();
    update();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, c.message);
    EXPECT_EQ(button("按钮EX1")->text(), c.caption);
    EXPECT_EQ(button("按钮EX1")->isEnabled(), c.again);
    EXPECT_TRUE(button("按钮EX3")->isVisible());
    EXPECT_TRUE(processes.ended.empty());
    EXPECT_TRUE(processes.started.empty());
    EXPECT_EQ(read_bytes(run / "kasvel"), "the old till");
    EXPECT_FALSE(fs::exists(root / "evil"));
    EXPECT_FALSE(fs::exists(run / "lib"));
    EXPECT_EQ(fs::exists(run / "kasvel.zip.tmp"), c.partial_kept);
    window.reset();
  }
}

TEST_F(UpdaterWindowTest, AFailureAfterTheTillEndedPutsTheOldReleaseBackAndStartsIt) {
  release({{"kasvel", "#!/bin/sh\necho new till\n", 0100755},
           {"lib/libkasvel_core.so", "new library", 0100644},
           {"zzz.txt", "notes", 0100644}});
  // While the till ends, something takes the place of the last file: its
  // move fails after the till and the library were moved into place.
  processes.on_end = [&](int) { fs::create_directories(run / "zzz.txt" / "held"); };
  open();
  update();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "无法替换文件：" + (run / "zzz.txt").string() + "，已恢复原来的程序");
  EXPECT_EQ(button("按钮EX1")->text(), "解压失败，请手动更新！");
  EXPECT_FALSE(button("按钮EX1")->isEnabled());
  // The old release whole, nothing of the new one.
  EXPECT_EQ(read_bytes(run / "kasvel"), "the old till");
  // After the rollback, no lib and no new kasvel remain. kasvel.zip stays, and the folder made by
  // the hook is left as it is.
  EXPECT_EQ(test::tree(run), (std::vector<std::string>{"kasvel", "kasvel.zip", "renewo.txt",
                                                       "viru.ini", "zzz.txt", "zzz.txt/held"}));
  // The till that was ended runs again.
  ASSERT_EQ(processes.ended.size(), 1u);
  // The till that was ended is started again from the run folder, exactly once.
  ASSERT_EQ(processes.started.size(), 1u);
  EXPECT_EQ(processes.started[0].program, (run / "kasvel").string());
}

TEST_F(UpdaterWindowTest, ClosingDuringTheDownloadStopsItAndKeepsThePartialFile) {
  // The server holds after 200 bytes. The wait below lasts until the size label shows that the
  // download began; closing must then stop it. kasvel.zip.tmp keeps exactly those 200 bytes, and
  // the till is not touched.
  server.files["/release/kasvel.zip"].stall_after = 200;
  open();
  button("按钮EX1")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return text("标签EX5").startsWith("  文件大小:"); }, 10000));
  window->close();
  EXPECT_FALSE(window->update_running());
  EXPECT_EQ(read_bytes(run / "kasvel.zip.tmp"), archive.substr(0, 200));
  EXPECT_TRUE(processes.ended.empty());
  EXPECT_EQ(read_bytes(run / "kasvel"), "the old till");
}

}  // namespace
}  // namespace kasvel
