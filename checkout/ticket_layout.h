#pragma once
// The parts every ticket of the till shares: the shop's QR picture at the top
// with the lines that carry the text below it, the separator, and the shop's
// own texts at the foot.

#include "print_jobs.h"

#include <QByteArray>

#include <string>
#include <vector>

namespace kasvel {

// 27 hyphens: the width of the 58 mm ticket.
inline constexpr const char* kTicketSeparator = "---------------------------";

// The two texts printed under the shop's QR picture. The picture does not
// move the text position, so these blank lines carry the text below it.
std::vector<std::string> ticket_head_lines();

// The shop's QR picture at the top of a ticket, then the head lines.
void print_ticket_head(PrintUnit& unit, const QByteArray& shop_qr);

// [shop] "Custom content1" to "Custom content3", "Customer service phone"
// and "Joining hot line" as the three texts of a ticket's foot (the custom
// contents in one text, then the two phone lines).
std::vector<std::string> shop_footer_lines();

}  // namespace kasvel
