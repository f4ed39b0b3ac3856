/*
 * Builds the printable lines of the two day-end tickets from figures the caller has already turned
 * into text. Both tickets open with the same head (cashier, time, separator) and close with the
 * same foot (day's figures, separator, phone numbers); the full ticket puts one block per order
 * between them. Order cells are read through the fixed sales-list column constants, so `orders`
 * must have that layout.
 */
#include "sales_tickets.h"

#include "sales_reports.h"
#include "ticket_layout.h"

namespace kasvel {
namespace {

std::vector<std::string> head(const TodaySalesFigures& f, std::string_view time) {
  std::vector<std::string> lines;
  add_ticket_head(lines, f.cashier, std::nullopt, time);
  lines.push_back(kTicketSeparator);
  return lines;
}

void add_foot(std::vector<std::string>& lines, const TodaySalesFigures& f) {
  // The figures go in exactly as given and nothing is formatted here, so an empty order count
  // prints the caption alone.
  lines.push_back("当日销售单数：" + f.order_count);
  lines.push_back("当日销售金额：" + f.amount);
  lines.push_back(kTicketSeparator);
  lines.push_back("客服电话：" + f.service_phone);
  lines.push_back("加盟热线：" + f.joining_hotline);
}

}  // namespace

std::vector<std::string> today_sales_lines(const TodaySalesFigures& figures, std::string_view time,
                                           const TextTable& orders) {
  std::vector<std::string> lines = head(figures, time);
  lines.push_back("↓销售单号列表↓");
  for (std::size_t i = 0; i < orders.rows(); ++i) {
    // Each order is a single vector entry whose CRLFs break it into four printed lines; order "A1"
    // paid "12.5" starts "销售单号：A1\r\n实收：12.5\r\n…".
    lines.push_back("销售单号：" + std::string(orders.cell(i, kSalesOrderColumn)) + "\r\n实收：" +
                    std::string(orders.cell(i, kSalesAmountColumn)) + "\r\n销时：" +
                    std::string(orders.cell(i, kSalesTimeColumn)) + "\r\n付款方式：" +
                    std::string(orders.cell(i, kSalesPaymentColumn)));
    lines.push_back(kTicketSeparator);
  }
  add_foot(lines, figures);
  return lines;
}

std::vector<std::string> today_sales_summary_lines(const TodaySalesFigures& figures,
                                                   std::string_view time) {
  std::vector<std::string> lines = head(figures, time);
  add_foot(lines, figures);
  return lines;
}

}  // namespace kasvel
