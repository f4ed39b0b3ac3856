#pragma once
// Rules of changing one cart line by hand: gifts, factors and reductions,
// the quantity steps and the gift mark in the goods name.
//
// The cart derives every line's prices from its base price and factor at
// each recalculation (a scan, a restored order, a uniform discount). A price
// set by hand therefore lives in the factor: a gift holds the factor 0 and a
// reduction the factor that gives its price, so that the next recalculation
// keeps what the cashier set instead of charging the full price again.

#include "cart.h"

#include <string>
#include <string_view>

namespace kasvel {

// Goods given away carry this mark in front of their name.
inline constexpr std::string_view kGiftMark = "[赠品]";

bool is_gift_name(std::string_view name);
inline bool is_gift_line(const CartLine& row) { return is_gift_name(row.name); }

// The name a line gets on OK: with the gift box ticked the mark goes in
// front (once), unticked every mark goes. `current` is the line's name now,
// `opened_with` its name when the window opened.
std::string line_edit_name(bool gift, const std::string& current, const std::string& opened_with);

// The factor that keeps the price set in the window through the next
// recalculation: "0" for a gift; the typed factor when base × factor gives the
// current price; otherwise the shortest decimal ratio current ÷ base whose
// product with the base prints as the current price. A base price of 0 can
// carry no other price: the typed factor stays (reduction mode: "1").
std::string line_edit_factor(bool gift, bool discount_mode, const std::string& base_price,
                             const std::string& factor_box, const std::string& price_box);

// What the cashier set in the line edit window, as OK hands it over.
struct LineEdit {
  bool gift = false;
  bool discount_mode = true;  // the factor box holds a factor, else a reduction
  std::string factor;         // the factor or reduction box as typed
  std::string price;          // the current price as typed or worked out
  std::string quantity;
  std::string subtotal;       // as shown: typed, or worked out
};

// The line as the edit leaves it: the prices, quantity and subtotal as set
// (a gift free), the factor that keeps the price through the next pricing,
// the gift mark in the name, and for a line that earns points its points
// from the new subtotal (a changed quantity must not leave the member the
// points of the old one).
CartLine edited_line(const CartLine& line, const LineEdit& edit, double points_ratio);

// The quantity one step up or down; a result of 0 becomes 1.
std::string step_quantity(const std::string& quantity, int step);

}  // namespace kasvel
