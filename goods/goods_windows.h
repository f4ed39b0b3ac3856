#pragma once
// The goods windows that the till's menus and buttons open by name.

#include "services.h"

namespace kasvel {

void register_goods_windows(WindowRegistry& windows, Services& services);

}  // namespace kasvel
