// A window waiting for a read apart, on a real X screen: the read's first
// step types keys at the window, as a cashier would while it waits, and
// another thread asks the window for its text every 20 ms meanwhile. Prints
// how the window thread did on one line:
//   answers N median_us M max_us X cpu_ms C wait_ms W during 'T' after 'T'
// (the answers' times, the window thread's processor time over the wait,
// the text while waiting and once the wait is over). Run by
// window_read_test.cpp with DISPLAY naming the screen.

#include "keyboard_hook.h"
#include "please_wait.h"
#include "recording_notices.h"

#include <QLineEdit>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  kasvel::KasvelApplication app(argc, argv);
  QLineEdit edit;
  edit.setObjectName("编辑框1");
  edit.show();
  edit.activateWindow();
  edit.setFocus();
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
