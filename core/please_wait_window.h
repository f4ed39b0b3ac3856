#pragma once
// A small "please wait" notice shown while a long database operation runs
// on the window thread.

#include <QPointer>
#include <QWidget>

namespace kasvel {

class PleaseWaitWindow : public QWidget {
 public:
  // A window of its own, without an owner: the routine that shows it may run
  // from any window, or from none.
  PleaseWaitWindow();
};

// Shows the program's PleaseWaitWindow for the life of the object. Holding
// it in a local variable removes the notice on every path that leaves the
// routine, early returns and failures included. One window serves every
// wait (a sale shows it once): it is made on first use and hidden, not
// destroyed, after each; a wait inside another keeps it up until the outer
// one ends.
class PleaseWait {
 public:
  PleaseWait();
  ~PleaseWait();
  PleaseWait(const PleaseWait&) = delete;
  PleaseWait& operator=(const PleaseWait&) = delete;

  PleaseWaitWindow* window() const { return m_window; }

 private:
  QPointer<PleaseWaitWindow> m_window;
  bool m_outermost = false;
};

}  // namespace kasvel
