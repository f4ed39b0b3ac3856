#pragma once
// The receipt printed again from the lines an order query lists: the head
// of the chosen line (order number, time, payment kind, member), every
// listed line, and sums of the listed prices and quantities.

#include "text_table.h"

#include <QByteArray>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kasvel {

class PrintUnit;
class ShopSettings;

// The texts under the ticket head, one per print-line call. `lines` holds
// the columns of sales_line_lists.h; `chosen` is the line whose order heads
// the ticket (none: the head and member fields print empty). Every listed
// line prints, also lines of other orders a barcode query found. The sums
// add the cells as numbers: the unit prices and the quantities as listed,
// not multiplied. `cashier` is who reprints, not who sold.
std::vector<std::string> reprint_texts(const TextTable& lines, std::optional<std::size_t> chosen,
                                       const std::string& cashier, const ShopSettings& settings);

// Prints the reprint on the till's ticket printer when the shop prints
// tickets ("Small ticket printing" is "真"): the shop's picture, then
// reprint_texts. False when nothing was printed.
bool reprint_sales_receipt(PrintUnit& unit, const ShopSettings& settings,
                           const QByteArray& shop_picture, const TextTable& lines,
                           std::optional<std::size_t> chosen, const std::string& cashier);

}  // namespace kasvel
