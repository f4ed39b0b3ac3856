#pragma once
// A handler that writes (commit, pay, save, import) must not run a second
// time while it is still running: message boxes and toasts inside it serve
// events, so a second click could arrive meanwhile. The guard marks the work
// as running for the life of a scope.
//
//   ReentryGuard guard(m_saving);
//   if (!guard) return;  // already running

namespace kasvel {

class ReentryGuard {
 public:
  explicit ReentryGuard(bool& running) : m_running(running), m_entered(!running) {
    if (m_entered) m_running = true;
  }
  ~ReentryGuard() { release(); }
  ReentryGuard(const ReentryGuard&) = delete;
  ReentryGuard& operator=(const ReentryGuard&) = delete;

  // False when the work was already running: the caller returns at once.
  explicit operator bool() const { return m_entered; }
  // Ends the mark before the scope does (a window about to close itself).
  void release() {
    if (m_entered) m_running = false;
    m_entered = false;
  }

 private:
  bool& m_running;
  bool m_entered;
};

}  // namespace kasvel
