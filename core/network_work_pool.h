#pragma once
// The threads of work that waits on the network off the window thread: a
// report's read, a member's purchase history, the renewal of the program's
// connections. Not Qt's global pool: Qt draws with that one (the raster
// engine shares its work among its threads), and on a till of two cores two
// reads waiting on a slow or dead link, or behind another till's lock, held
// every one of its threads and the window thread's drawing with them.

class QThreadPool;

namespace kasvel {

// Owned by the application object, which waits for the work still running
// as it ends (a window that goes stops its own work's waits first).
QThreadPool& network_work_pool();

}  // namespace kasvel
