#pragma once
// The checkout windows that other windows open by name.

#include "services.h"

namespace kasvel {

void register_checkout_windows(WindowRegistry& windows, Services& services);

}  // namespace kasvel
