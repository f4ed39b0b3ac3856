#include "delivery_slip.h"

#include "cashier_window.h"
#include "clock.h"
#include "print_jobs.h"
#include "shop_settings.h"
#include "ticket_layout.h"
#include "toast_window.h"

namespace kasvel {

std::string delivery_slip_question(bool online_paid) {
  return online_paid ? "是否打印送货单小票？——线上支付" : "是否打印送货单小票？——货到付款";
}

std::vector<std::string> delivery_slip_texts(const DeliverySlip& slip) {
  std::vector<std::string> t = {"   " + slip.shop_name + "-送货单"};
  t.push_back("收银员：" + slip.cashier);
  t.push_back("单据号：" + slip.order_number);
  t.push_back("时间：" + slip.time);
  t.push_back(kTicketSeparator);
  t.push_back("产品名        单价  数量  小计");
  for (const CartRow& row : slip.lines) {
    t.push_back(row[kNameColumn]);
    t.push_back("              " + row[kBasePriceColumn] + "   " + row[kQuantityColumn] + "   " +
                row[kSubtotalColumn]);
  }
  t.push_back(kTicketSeparator);
  t.push_back(slip.item_count_text);
  t.push_back("现价：" + slip.total_text);
  t.push_back(kTicketSeparator);
  for (std::string& line : ticket_member_lines(slip.member)) t.push_back(std::move(line));
  t.push_back(kTicketSeparator);
  t.insert(t.end(), slip.shop_footer.begin(), slip.shop_footer.end());
  t.push_back(std::string(17, ' '));
  t.push_back(slip.online_paid ? "付款方式：线上付款" : "付款方式：货到付款");
  return t;
}

void CashierWindow::print_delivery_slip(bool online_paid) {
  if (m_services.messages.ask(delivery_slip_question(online_paid), "温馨提示：", Buttons::YesNo,
                        Icon::Question) != answer::kYes)
    return;
  DeliverySlip slip;
  slip.online_paid = online_paid;
  slip.shop_name = m_services.settings().shop_name();
  slip.cashier = m_services.session.cashier;
  slip.order_number = order_number();
  slip.time = long_date_time_text(m_services.clock.now());
  // Unlike the receipt, a long name gets no empty line after it.
  slip.lines = cart_rows();
  slip.item_count_text = item_count_text();
  slip.total_text = total_text();
  slip.member = ticket_member(member_of_sale());
  slip.shop_footer = shop_footer_lines(m_services.settings());

  // Printed whatever "Small ticket printing" says: the cashier asked for it.
  if (!start_small_ticket_job(m_printer, m_services.settings())) {
    show_notice("小票打印机未就绪，送货单没有打印！");
    return;
  }
  print_ticket_head(m_printer, m_shop_qr);
  for (const std::string& text : delivery_slip_texts(slip)) print_lines(m_printer, text);
  end_print_job(m_printer);
}

}  // namespace kasvel
