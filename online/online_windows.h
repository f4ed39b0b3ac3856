#pragma once
// The online shop's windows and panels that others open by name.

#include "services.h"

namespace kasvel {

void register_online_windows(WindowRegistry& windows, Services& services);

}  // namespace kasvel
