#pragma once

namespace kasvel {

// Lets waiting window messages through during long work on the window
// thread, so windows repaint. User input is held back: a click during a
// commit or an import must not start a second one.
void pump_pending_input();

}  // namespace kasvel
