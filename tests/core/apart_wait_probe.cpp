// A window waiting for a read apart, on a real X screen: the read's first
// step types keys at the window, as a cashier would while it waits, and
// another thread asks the window for its text every 20 ms meanwhile. Prints
// how the window thread did on one line:
//   answers N median_us M max_us X cpu_ms C wait_ms W during 'T' after 'T'
// (the answers' times, the window thread's processor time over the wait,
// the text while waiting and once the wait is over).
//
// With the argument "box", the program's own notice and message boxes: a
// worker's read holds the notice while a wait, during which keys and Enter
// are typed, ends in a failure told in a box. Prints
//   box_seen B notice_under_box N box_ms M by_key K notice_after A notice_end E after 'T'
// (whether the box came, whether the notice was up while it was, how long
// the box stayed, whether a key typed once it was seen closed it, the
// notice once the box had closed and once the read was over, and the text
// after).
//
// With the argument "windows", the program's notice among its other
// windows on a screen without a window manager: a window opened after the
// notice was first up covers the middle of the screen; a worker's read
// then holds the notice while an export's save dialog (the program's real
// one) and its progress window come and go. Prints
//   raised R dialog_seen D notice_under_dialog N back_after_dialog B
//   notice_under_progress P back_after_progress A notice_end E
// (whether the notice was seen on screen over that window, whether the
// dialog came and the notice was up while it was, whether the notice was
// seen on screen again after it, the same for the progress window, and the
// notice once the read was over). Run by window_read_test.cpp with DISPLAY
// naming the screen.

#include "export_progress_window.h"
#include "file_dialogs.h"
#include "keyboard_hook.h"
#include "please_wait.h"
#include "please_wait_window.h"
#include "qt_message_box.h"
#include "recording_notices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void type_keys(const char* keys) {
  if (std::system(keys) != 0) std::fputs("xdotool failed\n", stderr);
}

// The wait ends in a failure box while a worker's read holds the notice.
void fail_under_a_read(QApplication& app, QLineEdit& edit) {
  kasvel::ScreenWaitNotice notice(0);
  kasvel::QtMessageBox qt_boxes;
  kasvel::BoxesOverTheNotice boxes(qt_boxes, notice);
  kasvel::Databases databases;
  auto read = std::make_unique<kasvel::NoticeForRead>(notice, kasvel::PleaseWait::Show::AtOnce);
  {
    kasvel::PleaseWait wait(notice, databases, kasvel::PleaseWait::Show::AtOnce);
    wait.run_apart([] {
      type_keys("xdotool type --delay 10 kasvel && xdotool key Return");
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    });
  }
  bool box_seen = false, notice_under_box = false, by_key = true, enter_sent = false;
  QElapsedTimer box_up;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    if (!box_seen) {
      box_seen = true;
      box_up.start();
    }
    notice_under_box = notice_under_box || notice.shown();
    // Seen for a while: Enter now, as the cashier would; the box itself
    // if that does not reach it.
    if (box_up.elapsed() >= 800 && !std::exchange(enter_sent, true))
      type_keys("xdotool key Return");
    if (box_up.elapsed() >= 3000) {
      by_key = false;
      box->done(QMessageBox::Ok);
    }
  });
  look.start(10);
  boxes.tell("无法查询销售记录，请稍后重试：无法连接数据库服务器", kasvel::kNoticeTitle,
             kasvel::Icon::Warning);
  const long long box_ms = box_seen ? box_up.elapsed() : 0;
  look.stop();
  const bool notice_after = notice.shown();
  read.reset();
  const bool notice_end = notice.shown();
  QTimer::singleShot(500, [&app, &edit, box_seen, notice_under_box, box_ms, by_key, notice_after,
                           notice_end] {
    std::printf("box_seen %d notice_under_box %d box_ms %lld by_key %d notice_after %d "
                "notice_end %d after '%s'\n",
                box_seen, notice_under_box, box_ms, by_key && box_seen, notice_after, notice_end,
                edit.text().toUtf8().constData());
    std::fflush(stdout);
    app.quit();
  });
}

// Serves the window thread for `ms`: windows shown meanwhile are drawn.
void settle(int ms) {
  QElapsedTimer served;
  served.start();
  while (served.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Whether the notice is what the screen shows in its middle, not the red
// window below it.
bool notice_on_screen(kasvel::ScreenWaitNotice& notice) {
  if (!notice.shown()) return false;
  const QPoint middle = notice.window().geometry().center();
  const QImage seen =
      QGuiApplication::primaryScreen()->grabWindow(0, middle.x(), middle.y(), 1, 1).toImage();
  return !seen.isNull() && seen.pixelColor(0, 0) != QColor(Qt::red);
}

void windows_over_the_notice(QApplication& app) {
  kasvel::ScreenWaitNotice notice(0);
  kasvel::Databases databases;
  // Up once, and down again.
  { kasvel::PleaseWait first(notice, databases, kasvel::PleaseWait::Show::AtOnce); }
  // Opened after that, over the middle of the screen, where the notice is.
  QWidget cover;
  cover.setAutoFillBackground(true);
  QPalette red = cover.palette();
  red.setColor(QPalette::Window, Qt::red);
  cover.setPalette(red);
  cover.setGeometry(150, 100, 500, 400);
  cover.show();
  settle(300);

  auto read = std::make_unique<kasvel::NoticeForRead>(notice, kasvel::PleaseWait::Show::AtOnce);
  settle(300);
  const bool raised = notice_on_screen(notice);

  bool dialog_seen = false, notice_under_dialog = false;
  QElapsedTimer dialog_up;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    if (!dialog_seen) dialog_up.start();
    dialog_seen = true;
    notice_under_dialog = notice_under_dialog || notice.shown();
    if (dialog_up.elapsed() >= 500) dialog->reject();
  });
  look.start(10);
  kasvel::QtFileDialogs files;
  files.save_file_name(&cover, {}, "/tmp/kasvel_probe.xlsx", "Excel 工作簿 (*.xlsx)");
  look.stop();
  settle(300);
  const bool back_after_dialog = notice_on_screen(notice);

  bool notice_under_progress = false;
  {
    kasvel::ExportProgressWindow progress(&cover);
    progress.set_maximum(10);
    progress.show();
    settle(300);
    notice_under_progress = notice.shown();
  }
  settle(300);
  const bool back_after_progress = notice_on_screen(notice);
  read.reset();
  const bool notice_end = notice.shown();
  std::printf("raised %d dialog_seen %d notice_under_dialog %d back_after_dialog %d "
              "notice_under_progress %d back_after_progress %d notice_end %d\n",
              raised, dialog_seen, notice_under_dialog, back_after_dialog, notice_under_progress,
              back_after_progress, notice_end);
  std::fflush(stdout);
  app.quit();
}

}  // namespace

int main(int argc, char** argv) {
  kasvel::KasvelApplication app(argc, argv);
  QLineEdit edit;
  edit.setObjectName("编辑框1");
  edit.show();
  edit.activateWindow();
  edit.setFocus();
  if (argc > 1 && std::string(argv[1]) == "windows") {
    QTimer::singleShot(300, [&] { windows_over_the_notice(app); });
    return app.exec();
  }
  if (argc > 1 && std::string(argv[1]) == "box") {
    QTimer::singleShot(700, [&] { fail_under_a_read(app, edit); });
    return app.exec();
  }
  kasvel::test::RecordingWaitNotice notice;
  kasvel::Databases databases;
  QTimer::singleShot(700, [&] {
    std::atomic<bool> asking{true};
    std::atomic<bool> asked_last{false};
    std::vector<long> answers_us;
    std::thread asker([&] {
      while (asking) {
        const auto asked = std::chrono::steady_clock::now();
        QString text;
        QMetaObject::invokeMethod(
            &edit, [&edit] { return edit.text(); }, Qt::BlockingQueuedConnection, &text);
        answers_us.push_back(static_cast<long>(
            std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - asked)
                .count()));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      asked_last = true;
    });
    const double cpu_before = thread_cpu_ms();
    const auto started = std::chrono::steady_clock::now();
    {
      kasvel::PleaseWait wait(notice, databases, kasvel::PleaseWait::Show::AtOnce);
      wait.run_apart([] {
        if (std::system("xdotool type --delay 10 kasvel") != 0) std::fputs("xdotool failed\n", stderr);
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
      });
    }
    const double cpu_ms = thread_cpu_ms() - cpu_before;
    const auto wait_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - started)
                             .count();
    const QString during = edit.text();
    asking = false;
    while (!asked_last) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    asker.join();
    std::vector<long> sorted = answers_us;
    std::sort(sorted.begin(), sorted.end());
    // The keys held back during the wait come now.
    QTimer::singleShot(500, [&app, &edit, sorted, cpu_ms, wait_ms, during] {
      std::printf("answers %zu median_us %ld max_us %ld cpu_ms %.1f wait_ms %lld during '%s' after '%s'\n",
                  sorted.size(), sorted.empty() ? 0L : sorted[sorted.size() / 2],
                  sorted.empty() ? 0L : sorted.back(), cpu_ms, static_cast<long long>(wait_ms),
                  during.toUtf8().constData(), edit.text().toUtf8().constData());
      std::fflush(stdout);
      app.quit();
    });
  });
  return app.exec();
}
