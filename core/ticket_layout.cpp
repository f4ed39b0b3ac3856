/*
 * Sets up the shared parts of a ticket: it picks the ticket printer and starts the job, prints the
 * shop's QR picture with its carrier texts, and builds the head, member and footer lines as
 * strings. The line builders print nothing; they only return or append text.
 */
#include "ticket_layout.h"

#include "shop_settings.h"

namespace kasvel {
namespace {

// The two texts printed under the shop's QR picture. The picture does not
// move the text position, so these blank lines carry the text below it.
std::vector<std::string> picture_carrier_lines() {
  return {" \r\n   \r\n   \r\n   \r\n   \r\n   \r\n   \r\n   \r\n   \r\n   ",
          "        扫一扫有惊喜\r\n   \r\n   \r\n   \r\n   "};
}

}  // namespace

bool start_small_ticket_job(PrintUnit& unit, const ShopSettings& settings) {
  unit.printer().choose_default_printer(settings.ticket_printer());
  return start_ticket_job(unit);
}

void print_ticket_head(PrintUnit& unit, const QByteArray& shop_qr) {
  print_picture(unit, shop_qr, 95, 1, 238, 238);
  for (const std::string& text : picture_carrier_lines()) print_lines(unit, text);
}

void add_ticket_head(std::vector<std::string>& lines, std::string_view cashier,
                     std::optional<std::string_view> number, std::string_view time) {
  lines.push_back("收银员：" + std::string(cashier));
  // A ticket without a number gets no 单据号 line at all, so its head has two lines rather than
  // three.
  if (number) lines.push_back("单据号：" + std::string(*number));
  lines.push_back("时间：" + std::string(time));
}

std::vector<std::string> shop_footer_lines(const ShopSettings& settings) {
  // The three custom contents are joined into one text, each ending in CRLF, so an empty content
  // still prints as a blank line.
  return {settings.custom_content(1) + "\r\n" + settings.custom_content(2) + "\r\n" +
              settings.custom_content(3) + "\r\n",
          "客服电话：" + settings.service_phone(),
          "加盟热线：" + settings.joining_hotline()};
}

std::vector<std::string> ticket_member_lines(const TicketMember& m) {
  return {"会员信息：尊贵的会员 " + m.name, "卡号：" + m.card, "等级：" + m.member_class,
          "卡内余额：" + m.balance, "卡内积分：" + m.points};
}

}  // namespace kasvel
