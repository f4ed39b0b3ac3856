#include "line_edit.h"

#include "numbers.h"

#include <cmath>
#include <cstdio>

namespace kasvel {

bool is_gift_name(std::string_view name) { return name.find(kGiftMark) != std::string_view::npos; }

std::string line_edit_name(bool gift, const std::string& current, const std::string& opened_with) {
  if (gift) return is_gift_name(current) ? opened_with : std::string(kGiftMark) + opened_with;
  std::string name = opened_with;
  for (std::size_t at; (at = name.find(kGiftMark)) != std::string::npos;)
    name.erase(at, kGiftMark.size());
  return name;
}

namespace {

// A decimal in plain notation with `decimals` places, trailing zeros and a
// bare point dropped.
std::string fixed_text(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text = buffer;
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

}  // namespace

std::string line_edit_factor(bool gift, bool discount_mode, const std::string& base_price,
                             const std::string& factor_box, const std::string& price_box) {
  if (gift) return "0";
  const double base = text_to_number(base_price);
  const std::string wanted = number_text(text_to_number(price_box));
  auto keeps_price = [&](const std::string& factor) {
    return number_text(base * text_to_number(factor)) == wanted;
  };
  if (discount_mode && keeps_price(factor_box)) return factor_box;
  if (near_zero(base)) return discount_mode ? factor_box : "1";
  const double ratio = text_to_number(price_box) / base;
  // The cart prints prices with 13 significant digits; a ratio cut to 13
  // digits can miss (3 × 0.3333333333333 prints 0.9999999999999), so more
  // places are taken until the product prints as the price.
  for (int decimals = 0; decimals <= 20; ++decimals) {
    const std::string factor = fixed_text(ratio, decimals);
    if (keeps_price(factor)) return factor;
  }
  return number_text(ratio);
}

CartLine edited_line(const CartLine& line, const LineEdit& edit, double points_ratio) {
  CartLine edited = line;
  edited.factor = line_edit_factor(edit.gift, edit.discount_mode, line.base_price.text(),
                                   edit.factor, edit.price);
  edited.price = edit.gift ? "0" : edit.price;
  edited.quantity = edit.quantity;
  edited.subtotal = edit.gift ? "0" : edit.subtotal;
  // The window is modal: the name it opened with is the line's name now.
  edited.name = line_edit_name(edit.gift, line.name, line.name);
  // Points of 0 mark goods that earn none, as in the cart's own rule.
  if (!near_zero(line.points.value()))
    edited.points = points_for(edited.subtotal.value(), points_ratio);
  return edited;
}

std::string step_quantity(const std::string& quantity, int step) {
  std::string next = number_text(text_to_number(quantity) + step);
  return next == "0" ? "1" : next;
}

}  // namespace kasvel
