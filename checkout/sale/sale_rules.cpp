/*
 * Turns a Sale and the shop settings into what the till needs next: the step after settling, the
 * texts of its labels, the header of the stored sale and the printed tickets. The money helpers
 * read amount texts as numbers and write the result back as number text. ticket_member feeds both
 * sale_header and receipt_data, so the member block is the same in the stored header and on the
 * receipt. None of these functions changes the sale.
 */
#include "sale_rules.h"

#include "members.h"
#include "numbers.h"
#include "ticket_layout.h"

namespace kasvel {

SettleStep settle_step(const Sale& sale, const ShopSettings& settings) {
  if (sale.empty()) return SettleStep::Nothing;
  const std::string category = settings.customs_category();
  bool customs_goods = false;
  // An empty category setting marks no line as customs goods, even a line whose own category is
  // empty too.
  for (const CartLine& line : sale.lines())
    if (!category.empty() && line.category == category) customs_goods = true;
  // With customs goods but the customs id setting off, the customs window is skipped and the step
  // is PaymentNoCustoms rather than Payment.
  if (customs_goods && settings.customs_id_on()) return SettleStep::CustomsWindow;
  return customs_goods ? SettleStep::PaymentNoCustoms : SettleStep::Payment;
}

std::string change_of(std::string_view received, std::string_view due) {
  // Received "100" and due "87.5" give "12.5"; a received amount below the due amount gives a
  // negative change.
  return number_text(text_to_number(received) - text_to_number(due));
}

std::string discounted(std::string_view due, std::string_view factor) {
  return number_text(text_to_number(due) * text_to_number(factor));
}

bool discount_factor_acceptable(std::string_view text) {
  const double factor = text_to_number(text);
  // "0.95" and "1" pass and "0.05" fails; an empty text fails even though it reads as a number.
  return !text.empty() && !clearly_more(factor, 1) && !clearly_less(factor, 0.1);
}

std::string rounded_to_whole(std::string_view due) {
  // Rounds to no decimals, e.g. "12.5" becomes "13".
  return number_text(round_half_away(text_to_number(due), 0));
}

PaymentCheck check_payment(std::string_view due, std::string_view received,
                           std::string_view change) {
  if (due.empty() || received.empty() || change.empty()) return PaymentCheck::Incomplete;
  const double due_amount = text_to_number(due);
  // A due amount of zero or below skips the received check, so any received amount passes.
  if (above_zero(due_amount) && clearly_less(text_to_number(received), due_amount))
    return PaymentCheck::TooLittleReceived;
  return PaymentCheck::Ok;
}

TicketMember ticket_member(const Sale& sale) {
  const std::optional<SaleMember>& m = sale.member();
  // With no member looked up, the card is still the one the cashier typed, shown under the fixed
  // ordinary-customer name and class with balance and points "0".
  if (!m) return {kOrdinaryCustomerName, sale.member_card(), kOrdinaryCustomerClass, "0", "0"};
  return {m->name, sale.member_card(), m->member_class, m->balance.text(), m->points.text()};
}

SaleMember member_of_sale(const Member& m) {
  return SaleMember{m.id, m.name, m.member_class, m.balance, m.points};
}

namespace {

// A sum as the till shows it: 0 for a sale without lines, whose last sums
// (kept after a new sale) are no longer the cart's.
std::string shown_sum(const Sale& sale, const Figure& sum) {
  return sale.empty() || sum.empty() ? std::string("0") : sum.text();
}

}  // namespace

std::string item_count_text(const Sale& sale) {
  return "共计 " + shown_sum(sale, sale.item_count()) + " 件商品";
}

std::string total_text(const Sale& sale) { return "￥" + shown_sum(sale, sale.total_due()); }

SaleHeader sale_header(const Sale& sale, const std::string& sold_at, const std::string& cashier,
                       const ShopSettings& settings) {
  const TicketMember member = ticket_member(sale);
  SaleHeader h;
  h.order_number = sale.order_number();
  h.member_name = member.name;
  h.member_class = member.member_class;
  h.member_balance = member.balance;
  h.member_points = member.points;
  h.sold_at = sold_at;
  h.cashier = cashier;
  h.card_number = member.card;
  h.member_id = sale.member_id();
  h.customs_category = settings.customs_category();
  h.customs = sale.customs();
  const SalePayment& paid = sale.payment();
  h.amount = paid.due.text();
  // The stored kind carries "付款" after the name, e.g. "微信付款", while the receipt shows the bare
  // name.
  h.payment_kind = std::string(payment_method_name(paid.kind)) + "付款";
  h.points_earned = sale.points_earned().text();
  h.reminder_start = paid.reminder_start;
  h.reminder_due = paid.reminder_due;
  return h;
}

ReceiptData receipt_data(const Sale& sale, const std::string& time, const std::string& cashier,
                         const ShopSettings& settings) {
  const SalePayment& payment = sale.payment();
  ReceiptData r;
  r.shop_name = settings.shop_name();
  r.payment_kind = payment_method_name(payment.kind);
  r.cashier = cashier;
  r.order_number = sale.order_number();
  r.time = time;
  r.lines = sale.lines();
  r.original_total = sale.original_total().text();
  r.item_count = sale.item_count().text();
  r.total_text = total_text(sale);
  r.due = payment.due.text();
  r.received = payment.received.text();
  r.change = payment.change.text();
  r.member = ticket_member(sale);
  r.shop_footer = shop_footer_lines(settings);
  r.remark = payment.remark;
  r.customs_phone = sale.customs().phone;
  return r;
}

std::vector<std::string> no_code_ticket_lines(const NoCodeTicket& t) {
  // The shop name is indented three spaces, and the CR LF text that follows prints as blank lines
  // before the head.
  std::vector<std::string> lines = {"   " + t.shop_name, " \r\n   \r\n"};
  add_ticket_head(lines, t.cashier, t.order_number, t.time);
  // The remark starts on its own line below "备注：".
  lines.insert(lines.end(), {kTicketSeparator, "销售数据为【无码收银】", "备注：\r\n" + t.remark,
                             kTicketSeparator, "实收：" + t.amount, kTicketSeparator,
                             std::string(6, ' ')});
  lines.insert(lines.end(), t.shop_footer.begin(), t.shop_footer.end());
  return lines;
}

}  // namespace kasvel
