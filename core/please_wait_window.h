#pragma once
// The window of the "please wait" notice, and the program's notice that
// shows it.

#include "please_wait.h"
#include "window_opener.h"

#include <QPointer>
#include <QWidget>

class QLabel;

#include <memory>

namespace kasvel {

class PleaseWaitWindow : public QWidget {
 public:
  // A window of its own, without an owner: the routine that shows it may run
  // from any window, or from none.
  PleaseWaitWindow();
  // Its text: how far the work has got; "" puts the waiting text back.
  void show_text(const QString& text);

 private:
  QLabel* m_label;
};

// The program's please-wait notice: one PleaseWaitWindow, made on first
// use and hidden, not destroyed, after each wait; gone with this object.
// While it shows, the keyboard is kept for the window that had it.
class ScreenWaitNotice : public WaitNotice {
 public:
  // `delay_ms`: how long a wait runs before the notice shows.
  explicit ScreenWaitNotice(int delay_ms = 250) : m_delay_ms(delay_ms) {}
  ~ScreenWaitNotice() override;
  ScreenWaitNotice(const ScreenWaitNotice&) = delete;
  ScreenWaitNotice& operator=(const ScreenWaitNotice&) = delete;

  void set_delay_ms(int ms) { m_delay_ms = ms; }
  PleaseWaitWindow& window();

  int delay_ms() const override { return m_delay_ms; }
  bool shown() const override;
  void show() override;
  void hide() override;
  void show_progress(const std::string& text) override;
  const QObject* own_window() const override { return m_window.data(); }

 private:
  int m_delay_ms;
  QPointer<PleaseWaitWindow> m_window;
  std::unique_ptr<KeepActiveWindow> m_keep;
};

}  // namespace kasvel
