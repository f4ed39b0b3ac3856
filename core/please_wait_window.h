#pragma once
// A small "please wait" notice shown while a long database operation runs
// on the window thread.

#include "database.h"
#include "window_opener.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace kasvel {

class PleaseWaitWindow : public QWidget {
 public:
  // A window of its own, without an owner: the routine that shows it may run
  // from any window, or from none.
  PleaseWaitWindow();
};

// Shows the program's PleaseWaitWindow for the life of the object once the
// wait becomes noticeable: the notice appears at the first statement sent
// after the delay (set_please_wait_delay_ms), so a sale stored in a few
// milliseconds does not flash a window at the cashier, and a slow one (a
// remote server, a long export) shows it. Holding it in a local variable
// removes the notice on every path that leaves the routine, early returns
// and failures included. One window serves every wait: it is made on first
// use and hidden, not destroyed, after each; a wait inside another keeps it
// up until the outer one ends.
//
// A wait that is one long statement (a search over all goods) sends nothing
// after the delay, so it would never show the notice: such a caller asks for
// it at once.
class PleaseWait {
 public:
  enum class Show { WhenSlow, AtOnce };
  explicit PleaseWait(Show when = Show::WhenSlow);
  ~PleaseWait();
  PleaseWait(const PleaseWait&) = delete;
  PleaseWait& operator=(const PleaseWait&) = delete;

  PleaseWaitWindow* window() const { return m_window; }

 private:
  void show_when_slow();
  void show_now();

  QPointer<PleaseWaitWindow> m_window;
  bool m_outermost = false;
  qint64 m_started_ms = 0;
  StatementHook m_previous_hook;
  // Held by the wait that showed the notice.
  std::unique_ptr<KeepActiveWindow> m_keep;
};

// How long a wait runs before the notice shows, 250 ms unless changed; tests
// set 0 so that it shows at once.
void set_please_wait_delay_ms(int ms);

}  // namespace kasvel
