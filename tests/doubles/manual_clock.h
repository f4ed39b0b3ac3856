#pragma once
// A clock that shows whatever time the test sets.

#include "clock.h"

namespace kasvel::test {

class ManualClock : public Clock {
 public:
  explicit ManualClock(DateTime t = {2016, 8, 11, 6, 20, 30}) : m_now(t) {}
  DateTime now() const override { return m_now; }
  void set(DateTime t) { m_now = t; }

 private:
  DateTime m_now;
};

}  // namespace kasvel::test
