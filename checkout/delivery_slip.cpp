/*
 * Prints a delivery slip for the till's current sale once the cashier confirms it. The question
 * and the slip's last line both say whether the order was paid online or is paid on delivery.
 * print_delivery_slip fills a DeliverySlip with the shop name, cashier, order number, current
 * time, cart lines, totals, member and footer. delivery_slip_texts turns that slip into ticket
 * lines, which are printed after the ticket head and shop QR picture inside one small-ticket job.
 */
#include "delivery_slip.h"

#include "clock.h"
#include "print_jobs.h"
#include "sale_rules.h"
#include "till_sale.h"
#include "services.h"
#include "shop_settings.h"
#include "ticket_layout.h"

namespace kasvel {

std::string delivery_slip_question(bool online_paid) {
  return online_paid ? "是否打印送货单小票？——线上支付" : "是否打印送货单小票？——货到付款";
}

std::vector<std::string> delivery_slip_texts(const DeliverySlip& slip) {
  std::vector<std::string> t = {"   " + slip.shop_name + "-送货单"};
  add_ticket_head(t, slip.cashier, slip.order_number, slip.time);
  t.push_back(kTicketSeparator);
  t.push_back("产品名        单价  数量  小计");
  // Each cart line takes two ticket lines: its name alone, then its base price, quantity and
  // subtotal, indented under the column header.
  for (const CartLine& row : slip.lines) {
    t.push_back(row.name);
    t.push_back("              " + row.base_price.text() + "   " + row.quantity.text() + "   " +
                row.subtotal.text());
  }
  t.push_back(kTicketSeparator);
  t.push_back(slip.item_count_text);
  t.push_back("现价：" + slip.total_text);
  t.push_back(kTicketSeparator);
  for (std::string& line : ticket_member_lines(slip.member)) t.push_back(std::move(line));
  t.push_back(kTicketSeparator);
  t.insert(t.end(), slip.shop_footer.begin(), slip.shop_footer.end());
  // A line of 17 spaces sits between the shop footer and the payment line.
  t.push_back(std::string(17, ' '));
  t.push_back(slip.online_paid ? "付款方式：线上付款" : "付款方式：货到付款");
  return t;
}

void print_delivery_slip(TillSale& till, bool online_paid) {
  Services& services = till.services();
  // Any answer other than yes prints nothing.
  if (services.messages.ask(delivery_slip_question(online_paid), kNoticeTitle, Buttons::YesNo,
                            Icon::Question) != answer::kYes)
    return;
  const Sale& sale = till.sale();
  const ShopSettings settings = services.settings();
  DeliverySlip slip;
  slip.online_paid = online_paid;
  slip.shop_name = settings.shop_name();
  slip.cashier = services.session.cashier;
  slip.order_number = sale.order_number();
  slip.time = long_date_time_text(services.clock.now());
  // Unlike the receipt, a long name gets no empty line after it.
  slip.lines = sale.lines();
  slip.item_count_text = item_count_text(sale);
  slip.total_text = total_text(sale);
  slip.member = ticket_member(sale);
  slip.shop_footer = shop_footer_lines(settings);

  // Printed whatever "Small ticket printing" says: the cashier asked for it.
  PrintUnit& printer = till.print_unit();
  // If the job cannot start, the slip is dropped with a toast and is not tried again.
  if (!start_small_ticket_job(printer, settings)) {
    services.toast.show("小票打印机未就绪，送货单没有打印！");
    return;
  }
  print_ticket_head(printer, till.shop_qr_picture());
  for (const std::string& text : delivery_slip_texts(slip)) print_lines(printer, text);
  end_print_job(printer);
}

}  // namespace kasvel
