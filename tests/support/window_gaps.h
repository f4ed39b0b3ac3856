#pragma once
// How long the window thread goes without serving its windows while some
// work runs on it: a 50 ms timer ticks there, and the longest stretch
// between two ticks (the work's start and end counting as ticks) is how
// long the windows stood still.

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace kasvel::test {

struct WindowGaps {
  qint64 longest_ms = 0;  // the longest stretch without a tick
  double took_ms = 0;     // how long the work ran
};

inline WindowGaps window_gaps_during(const std::function<void()>& work) {
  WindowGaps gaps;
  QElapsedTimer clock;
  qint64 last = 0;
  QTimer tick;
  tick.setInterval(50);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    gaps.longest_ms = std::max(gaps.longest_ms, clock.elapsed() - last);
    last = clock.elapsed();
  });
  clock.start();
  tick.start();
  work();
  gaps.took_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  tick.stop();
  gaps.longest_ms = std::max(gaps.longest_ms, clock.elapsed() - last);
  return gaps;
}

}  // namespace kasvel::test
