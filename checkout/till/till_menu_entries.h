#pragma once
// The till's own entries of its menus (holding the cart, the delivery
// slips, leaving the program) and the promotions', which the program does
// not have yet.

namespace kasvel {

class WindowRegistry;

void register_till_menu_entries(WindowRegistry& windows);

}  // namespace kasvel
