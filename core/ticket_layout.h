#pragma once
// The parts every ticket of the till shares: the shop's QR picture at the top
// with the lines that carry the text below it, the separator, and the shop's
// own texts at the foot.

#include "print_jobs.h"
#include "shop_settings.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kasvel {

// 27 hyphens: the width of the 58 mm ticket.
inline constexpr const char* kTicketSeparator = "---------------------------";

// Starts a ticket on the till's ticket printer ("Small ticket printer1");
// false when none was started.
bool start_small_ticket_job(PrintUnit& unit, const ShopSettings& settings);

// The shop's QR picture at the top of a ticket, then the blank lines that
// carry the text below it (the picture does not move the text position).
void print_ticket_head(PrintUnit& unit, const QByteArray& shop_qr);

// Adds the lines under a ticket's title: "收银员：…", "单据号：…" (for a
// ticket that has a number) and "时间：…".
void add_ticket_head(std::vector<std::string>& lines, std::string_view cashier,
                     std::optional<std::string_view> number, std::string_view time);

// The member of the sale as tickets print it (the ordinary customer's
// labels when there is none).
struct TicketMember {
  std::string name;
  std::string card;
  std::string member_class;
  std::string balance;
  std::string points;
};

// "会员信息：尊贵的会员 …", "卡号：…", "等级：…", "卡内余额：…", "卡内积分：…".
std::vector<std::string> ticket_member_lines(const TicketMember& member);

// [shop] "Custom content1" to "Custom content3", "Customer service phone"
// and "Joining hot line" as the three texts of a ticket's foot (the custom
// contents in one text, then the two phone lines).
std::vector<std::string> shop_footer_lines(const ShopSettings& settings);

}  // namespace kasvel
