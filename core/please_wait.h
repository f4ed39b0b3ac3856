#pragma once
// The "please wait" notice shown while long work on the window thread runs
// (a save, a search over all goods, an import). Windows reach the notice as
// `services.please_wait` and hold a PleaseWait for the work; the program's
// notice is a ScreenWaitNotice (please_wait_window.h), tests record.

#include "database.h"
#include "message_box.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QObject;
class QTimer;

namespace kasvel {

class WindowsOverTheNotice;

class WaitNotice {
 public:
  WaitNotice();
  virtual ~WaitNotice();
  WaitNotice(const WaitNotice&) = delete;
  WaitNotice& operator=(const WaitNotice&) = delete;

  // How long a wait runs before the notice shows.
  virtual int delay_ms() const = 0;
  virtual bool shown() const = 0;
  // Up, over every other window of the program.
  virtual void show() = 0;
  virtual void hide() = 0;
  // How far the work has got ("已读取1200条…"), while it shows; "" puts its
  // own text back. A notice that has no room for it ignores it.
  virtual void show_progress(const std::string&) {}
  // The notice's own window, if it has one: its showing is the notice's,
  // not a window coming over it.
  virtual const QObject* own_window() const { return nullptr; }

 private:
  friend class PleaseWait;
  friend class NoticeForRead;
  friend class BoxesOverTheNotice;
  friend class WindowsOverTheNotice;

  // When the notice is painted once it is up: by the window thread's event
  // loop, or at once, for work that serves no events meanwhile.
  enum class Paint { ByTheEventLoop, AtOnce };

  // Whether a wait or a worker's read holds the notice.
  bool held() const { return !m_holds.empty(); }
  // A wait or a read begins to hold the notice, and ends: the number of
  // the hold, which ends it. A window counts as over the notice when it came
  // up after the newest hold still running began (WindowsOverTheNotice):
  // the windows up then are below it, as that wait or read is theirs.
  std::uint64_t hold_begins();
  void hold_ends(std::uint64_t hold);
  // Up now, unless a box or a window is over it: then once the last of
  // them has gone.
  void bring_up(Paint paint = Paint::ByTheEventLoop);
  // Down, and not to come back after a box or a window.
  void take_down();
  // Whether a box or a window is up over the notice.
  bool covered() const;
  // After a box, a window or a hold came or went (`was_covered`: before it
  // did): the notice steps aside as the first box or window comes over it,
  // and comes back after the last has gone if it is still wanted then.
  void cover_changed(bool was_covered);

  bool m_waiting = false;  // an outer wait is running
  // The numbers of the holds running, oldest first: the outer wait's and
  // those of the workers' reads (NoticeForRead). Holds and windows are
  // numbered in the order they came, from one count.
  std::vector<std::uint64_t> m_holds;
  std::uint64_t m_last_number = 0;
  int m_boxes = 0;         // message boxes up (BoxesOverTheNotice)
  bool m_wanted_back = false;  // to come up once nothing is over it
  // The program's windows that came up while it was held; made at the
  // window thread's first hold.
  std::unique_ptr<WindowsOverTheNotice> m_windows;
};

// Shows the notice for the life of the object once the wait becomes
// noticeable: the notice appears at the first statement sent after the
// delay, so a sale stored in a few milliseconds does not flash a window at
// the cashier, and a slow one (a remote server, a long export) shows it.
// The statements watched are those this thread sends on the connections of
// `databases` (each connection's statement hook), not those of a background
// reader sharing a connection. Holding it in a local variable removes the
// notice on every path that leaves the routine, early returns and failures
// included. A wait inside another keeps the notice up until the outer one
// ends.
//
// A wait that is one long statement (a search over all goods) sends nothing
// after the delay, so it would never show the notice: such a caller asks for
// it at once.
class PleaseWait {
 public:
  enum class Show { WhenSlow, AtOnce };
  PleaseWait(WaitNotice& notice, Databases& databases, Show when = Show::WhenSlow);
  ~PleaseWait();
  PleaseWait(const PleaseWait&) = delete;
  PleaseWait& operator=(const PleaseWait&) = delete;

  // Runs `work`, and while one of its statements waits on the network
  // longer than a moment, serves window messages (user input held back, as
  // in every wait; DbWaitServing): for work that may wait long, such as a
  // sale on a link that died. The windows stay drawn, and the notice shows
  // once the wait is noticeable (its delay from this wait's start), its
  // ring turning. A sale stored in a few milliseconds costs nothing more.
  void run_serving_windows(const std::function<void()>& work);

  // Runs `work` on a thread of its own, which keeps this thread's time
  // limits, while the window thread waits in an event loop that the work
  // ends the moment it is done: each event is handled as it comes (the
  // windows drawn, their timers running, a question from another thread or
  // process answered at once), user input held back for after the wait. For
  // a read that may be long (a whole table, a report, an export), whose rows
  // are read and converted there too. `progress`, when given, is asked every
  // 40 ms and shown on the notice once it is up. `work` touches no widget
  // and no connection this thread uses. Off the window thread the work is
  // waited for plainly.
  void run_apart(const std::function<void()>& work,
                 const std::function<std::string()>& progress = nullptr);

 private:
  struct Watch;

  WaitNotice& m_notice;
  bool m_outermost = false;
  std::uint64_t m_hold = 0;  // the outermost's hold of the notice
  // Shared with the hooks: one left on a connection that took a lost one's
  // place during the wait outlives this object, and then does nothing.
  std::shared_ptr<Watch> m_watch;
  std::vector<std::pair<DbHandle, StatementHook>> m_hooked;  // and the hooks they had
};

// The notice for a read a worker does while its window stays usable, its
// result coming to the window later (a report over all sales, a member's
// purchases): shown from the notice's delay after the read starts, or at
// once, for as long as the window holds this object. The window lets it go
// when the result arrives or when it closes. Several may be held at once,
// and beside a PleaseWait: the notice goes when the last of them is over.
class NoticeForRead {
 public:
  explicit NoticeForRead(WaitNotice& notice, PleaseWait::Show when = PleaseWait::Show::WhenSlow);
  ~NoticeForRead();
  NoticeForRead(const NoticeForRead&) = delete;
  NoticeForRead& operator=(const NoticeForRead&) = delete;

 private:
  WaitNotice& m_notice;
  std::uint64_t m_hold;
  std::unique_ptr<QTimer> m_delay;
};

// Nothing of the program comes up under the notice. The notice stays on top
// of every window and is centred as a box is, so a box or a window that
// came while a wait or a read holds the notice (another window's read still
// out when this one failed, a question asked in the middle of a wait, an
// export's save dialog and progress window while 利润计算 reads) would come
// up behind it. While any is up the notice steps aside; once the last has
// gone it comes back, over every window, if a wait or a read still holds it
// (or came to want it meanwhile), and stays down otherwise.
//
// Windows are seen as they show and hide, whoever opens them (a file or
// print dialog, a progress window, a window opened over another, a real
// message box, a toast): while a hold lasts the notice watches the
// program's top-level windows (WindowsOverTheNotice, please_wait.cpp).
// Those up when the newest hold still running began stay below it: a wait
// begun in a window that came over a read's notice is that window's own.
//
// Boxes are counted here besides, from the call: every box of the program
// goes through BoxesOverTheNotice (`services.messages`), which counts the
// box while `boxes` shows it, on the window thread, so that a box that
// shows no window of its own (the tests' and benches' scripted boxes)
// steps the notice aside too. Keys typed during the wait are left as they
// are: held back for the window they were typed at, which the box blocks,
// they never answer it.
class BoxesOverTheNotice : public MessageBox {
 public:
  BoxesOverTheNotice(MessageBox& boxes, WaitNotice& notice) : m_boxes(boxes), m_notice(notice) {}
  int ask(const std::string& text, const std::string& title, Buttons buttons, Icon icon) override;
  int ask_with_default(const std::string& text, const std::string& title, Buttons buttons,
                       Icon icon, int default_answer) override;

 private:
  class NoticeAside;

  MessageBox& m_boxes;
  WaitNotice& m_notice;
};

}  // namespace kasvel
