#pragma once
// Rules of the sale that do not belong to any window: the step that follows
// the settle key, the payment arithmetic, what the commit stores and what
// the tickets print. Plain functions over the Sale, reached by tests
// without a window.

#include "receipt.h"
#include "sale.h"
#include "sale_records.h"
#include "shop_settings.h"

#include <string>
#include <vector>

namespace kasvel {

struct Member;

// ----- settling -----

enum class SettleStep {
  Nothing,          // an empty cart settles nothing
  CustomsWindow,    // customs goods, and the shop asks for the buyer's data
  PaymentNoCustoms, // customs goods, but no data asked for: any kept data go
  Payment,
};

// What the settle key (the total label, the settle area) does with the sale.
// No category set means no customs goods: an empty setting must not turn
// every goods without a category into customs goods.
SettleStep settle_step(const Sale& sale, const ShopSettings& settings);

// ----- payment arithmetic (texts by the leading-number rule) -----

// Change = received − due.
std::string change_of(std::string_view received, std::string_view due);
// The amount due after a discount factor.
std::string discounted(std::string_view due, std::string_view factor);
// A factor typed by the cashier is taken from 0.1 to 1.
bool discount_factor_acceptable(std::string_view factor);
// The amount due rounded to whole money, half away from zero.
std::string rounded_to_whole(std::string_view due);

enum class PaymentCheck { Ok, Incomplete, TooLittleReceived };
// Before the commit: all three amounts given, and, for a positive amount
// due, at least that much received.
PaymentCheck check_payment(std::string_view due, std::string_view received,
                           std::string_view change);

// ----- what the commit stores and the tickets print -----

// The member of the sale as the till shows it, the tickets print it and the
// sales rows file it: without a member, the ordinary customer's "姓名",
// "普通客户", balance "0" and points "0".
inline constexpr const char* kOrdinaryCustomerName = "姓名";
inline constexpr const char* kOrdinaryCustomerClass = "普通客户";
TicketMember ticket_member(const Sale& sale);

// A member as looked up, as the sale holds them.
SaleMember member_of_sale(const Member& member);

// The till's texts of the totals as last summed: "共计 N 件商品" and "￥…"
// (0 for a sale without lines).
std::string item_count_text(const Sale& sale);
std::string total_text(const Sale& sale);

// The parts of a sales row that come from the sale: order number, member,
// the points it earns, the customs data and their category, and the payment
// as last handed to it (amount due, kind, reminder dates); time and cashier
// as given.
SaleHeader sale_header(const Sale& sale, const std::string& sold_at, const std::string& cashier,
                       const ShopSettings& settings);

// The receipt of the sale paid as `sale.payment()` says.
ReceiptData receipt_data(const Sale& sale, const std::string& time, const std::string& cashier,
                         const ShopSettings& settings);

// The texts of the no-code sale's ticket below its head.
struct NoCodeTicket {
  std::string shop_name;
  std::string cashier;
  std::string order_number;
  std::string time;  // the long date-time text
  std::string remark;
  std::string amount;
  std::vector<std::string> shop_footer;
};
std::vector<std::string> no_code_ticket_lines(const NoCodeTicket& ticket);

}  // namespace kasvel
