#pragma once
// The tickets of today's sales, as lines for the ticket printer: every
// order of the day with the day's figures, then the figures alone.

#include "text_table.h"

#include <string>
#include <string_view>
#include <vector>

namespace kasvel {

struct TodaySalesFigures {
  std::string cashier;      // who prints, not who sold
  std::string order_count;  // as the window shows it: "3 单"
  std::string amount;       // "35.5 元", or " 元" without orders
  std::string service_phone;
  std::string joining_hotline;
};

// Cashier, time, one block per order of `orders` (a sales list), the day's
// figures and the shop's phone numbers. `time` is the long date-time text.
std::vector<std::string> today_sales_lines(const TodaySalesFigures& figures, std::string_view time,
                                           const TextTable& orders);
// The same without the orders.
std::vector<std::string> today_sales_summary_lines(const TodaySalesFigures& figures,
                                                   std::string_view time);

}  // namespace kasvel
