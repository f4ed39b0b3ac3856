/*
 * Rebuilds a sales receipt from the sale lines an order query listed. reprint_texts lays out a
 * header taken from the chosen line, then a name line and a figure line for each listed line, then
 * column sums, the chosen line's payment and member fields, and the shop footer.
 * reprint_sales_receipt prints those texts after the ticket head in a small-ticket print job, and
 * only when ticket printing is on.
 */
#include "order_reprint.h"

#include "numbers.h"
#include "print_jobs.h"
#include "sales_line_lists.h"
#include "shop_settings.h"
#include "ticket_layout.h"

namespace kasvel {
namespace {

// The sum of a column over every listed line, each cell read as a number.
std::string column_sum(const TextTable& lines, std::size_t column) {
  double sum = 0;
  // For example, quantities 2 and 3 on two lines sum to 5; a table with no lines gives
  // number_text(0).
  for (std::size_t r = 0; r < lines.rows(); ++r) sum += text_to_number(lines.cell(r, column));
  return number_text(sum);
}

}  // namespace

std::vector<std::string> reprint_texts(const TextTable& lines, std::optional<std::size_t> chosen,
                                       const std::string& cashier, const ShopSettings& settings) {
  // The chosen line's cell; "" without a chosen line.
  const auto of_chosen = [&](std::size_t column) {
    return chosen ? std::string(lines.cell(*chosen, column)) : std::string();
  };
  std::vector<std::string> texts = {"   " + settings.shop_name() + "-" + of_chosen(kLinePayment)};
  add_ticket_head(texts, cashier, of_chosen(kLineOrder), of_chosen(kLineTime));
  texts.insert(texts.end(), {kTicketSeparator, "产品名        单价  数量  小计"});
  for (std::size_t r = 0; r < lines.rows(); ++r) {
    texts.emplace_back(lines.cell(r, kLineName));
    // The figure line is indented 14 spaces under its name line, then shows the list price,
    // quantity and subtotal three spaces apart.
    texts.push_back(std::string(14, ' ') + std::string(lines.cell(r, kLineListPrice)) + "   " +
                    std::string(lines.cell(r, kLineQuantity)) + "   " +
                    std::string(lines.cell(r, kLineSubtotal)));
  }
  texts.push_back(kTicketSeparator);
  texts.push_back("原价：" + column_sum(lines, kLineListPrice) +
                  "     总数：" + column_sum(lines, kLineQuantity));
  // The pay and received lines both read the chosen line's amount cell, and the change line prints
  // a fixed 0.
  texts.push_back("现价：" + column_sum(lines, kLinePrice) + "     支付：" + of_chosen(kLineAmount));
  texts.push_back("实收：" + of_chosen(kLineAmount) + "     找零：0");
  texts.push_back(kTicketSeparator);
  for (std::string& line : ticket_member_lines({of_chosen(kLineMemberName), of_chosen(kLineCard),
                                                of_chosen(kLineMemberClass),
                                                of_chosen(kLineBalance), of_chosen(kLinePoints)}))
    texts.push_back(std::move(line));
  texts.push_back(kTicketSeparator);
  texts.push_back("温馨提示：如购买未完税产品，");
  texts.push_back("因需邮寄，还请亲耐心等待！");
  texts.push_back(kTicketSeparator);
  for (std::string& line : shop_footer_lines(settings)) texts.push_back(std::move(line));
  return texts;
}

bool reprint_sales_receipt(PrintUnit& unit, const ShopSettings& settings,
                           const QByteArray& shop_picture, const TextTable& lines,
                           std::optional<std::size_t> chosen, const std::string& cashier) {
  // Returns false before any job starts when ticket printing is off or the job cannot start;
  // otherwise the result is end_print_job's.
  if (!settings.ticket_printing_on()) return false;
  // The till's ticket printer: a reprint is a receipt, also when no sale was
  // printed since the program started.
  if (!start_small_ticket_job(unit, settings)) return false;
  print_ticket_head(unit, shop_picture);
  for (const std::string& text : reprint_texts(lines, chosen, cashier, settings))
    print_lines(unit, text);
  return end_print_job(unit);
}

}  // namespace kasvel
