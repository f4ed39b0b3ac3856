#pragma once
// A window's first read runs once the window is on screen. The window opens
// at once with its controls drawn, and a slow read's please-wait notice
// comes up over it; a read in the constructor kept the window off the
// screen, the notice over the window below, for as long as the read waited
// (on a dead link, many seconds), and its failure was told over nothing.

#include <functional>

class QWidget;

namespace kasvel {

// Runs `read` once, after `window` is first shown and what was pending then
// drawn (window messages without user input let through first). A window
// never shown never reads. Several may be set on one window; they run in
// the order they were set.
void read_once_shown(QWidget& window, std::function<void()> read);

// Runs now the first reads `window` still waits for, if it is shown: for a
// caller that shows a window without running an event loop after it (a
// test's opener).
void run_first_reads(QWidget& window);

}  // namespace kasvel
