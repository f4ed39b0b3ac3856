#pragma once
// The delivery slip: the cart printed on the ticket printer for goods that
// are delivered, like a receipt without the payment amounts, ending with the
// way the order is paid (online, or cash on delivery). It records nothing and
// leaves the cart as it is.

#include "cart.h"
#include "ticket_layout.h"

#include <string>
#include <vector>

namespace kasvel {

struct DeliverySlip {
  bool online_paid = true;
  std::string shop_name;
  std::string cashier;
  std::string order_number;
  std::string time;  // the long date-time text
  std::vector<CartLine> lines;
  std::string item_count_text;  // "共计 3 件商品"
  std::string total_text;       // "￥12.5"
  TicketMember member;
  std::vector<std::string> shop_footer;  // shop_footer_lines()
};

// The question asked before printing, for the kind of payment.
std::string delivery_slip_question(bool online_paid);

// The texts of the slip under the ticket head, one per print_lines call,
// from the shop's name to the payment line.
std::vector<std::string> delivery_slip_texts(const DeliverySlip& slip);

class TillSale;
// The slip of the till's sale on its ticket printer, after a Yes/No question
// (paid online, or cash on delivery).
void print_delivery_slip(TillSale& till, bool online_paid);

}  // namespace kasvel
