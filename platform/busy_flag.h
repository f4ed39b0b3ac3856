#pragma once
// Work that writes (a recharge, a save, a print) runs once at a time in its
// window. A click that arrives while it runs (the second half of a double
// click, or input let through while a message box is up) finds the window
// busy and is dropped instead of starting the work a second time.

namespace kasvel {

class BusyFlag {
 public:
  // Marks the window busy for its lifetime; false when it was busy already
  // and so holds nothing.
  class Hold {
   public:
    explicit Hold(BusyFlag* flag) : m_flag(flag) {
      if (m_flag) m_flag->m_busy = true;
    }
    ~Hold() {
      if (m_flag) m_flag->m_busy = false;
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    explicit operator bool() const { return m_flag != nullptr; }

   private:
    BusyFlag* m_flag;
  };

  [[nodiscard]] Hold try_hold() { return Hold(m_busy ? nullptr : this); }
  bool busy() const { return m_busy; }

 private:
  bool m_busy = false;
};

}  // namespace kasvel
