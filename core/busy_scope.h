#pragma once
// Keeps a piece of work from running twice at once. A write started from a
// button (an import, an export) lets window messages through while it runs;
// a second click, a timer or a picture button over the same button must not
// start it again from inside the first run.

namespace kasvel {

class BusyScope {
 public:
  // Marks `busy` for the life of the object, unless it was already marked:
  // then entered() is false and the caller returns at once.
  explicit BusyScope(bool& busy) : m_busy(busy), m_entered(!busy) { m_busy = true; }
  ~BusyScope() {
    if (m_entered) m_busy = false;
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

  bool entered() const { return m_entered; }

 private:
  bool& m_busy;
  bool m_entered;
};

}  // namespace kasvel
