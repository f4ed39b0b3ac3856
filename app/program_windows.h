#pragma once
// Fills the registry with every window the program opens by name, the
// entries of the till's menus and the parts one subsystem's windows ask
// another's to play, each subsystem registering its own. Called once at the
// program's start (and by tests that open windows by name).

#include "services.h"

namespace kasvel {

void register_program_windows(WindowRegistry& windows, Services& services);

}  // namespace kasvel
