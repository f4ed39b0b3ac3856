#include "sale_sending.h"

#include "please_wait.h"

namespace kasvel {
namespace {

// The same sale as the earlier sending: what it stores is what that stored.
bool same_sale(const SaleToSend& now, const SaleSending& earlier) {
  const SaleHeader& a = now.header;
  const SaleHeader& b = earlier.header;
  return *now.lines == earlier.lines && a.amount == b.amount && a.member_id == b.member_id &&
         a.payment_kind == b.payment_kind && a.card_number == b.card_number &&
         a.points_earned == b.points_earned && a.add_points == b.add_points;
}

constexpr const char* kChangesNotStored = "之后对本单的改动没有保存：请作为新的一单重新收款。";

std::string earlier_stored(const SaleSending& earlier) {
  return "单据号" + earlier.header.order_number + "的销售已经保存（金额" + earlier.header.amount +
         "元），没有再次保存。";
}

}  // namespace

EarlierSending earlier_sending_before_hold(const DbHandle& db, const SaleSending& earlier,
                                    const std::vector<CartLine>& lines_now) {
  EarlierSending found;
  found.stored = sending_stored(db, earlier);
  if (found.stored && *found.stored)
    found.stored_text =
        earlier_stored(earlier) + (lines_now == earlier.lines ? "这一单不再挂单。" : kChangesNotStored);
  return found;
}

PaidSale send_till_sale(const DbHandle& db, const SaleToSend& sale) {
  PaidSale paid;
  SaleHeader header = sale.header;
  if (sale.earlier) {
    const SaleSending& earlier = *sale.earlier;
    const std::optional<bool> stored = sending_stored(db, earlier);
    if (!stored) {
      // Still not known: sending the sale now could store it a second time.
      paid.outcome.unknown = true;
      paid.outcome.order_number = earlier.header.order_number;
      paid.outcome.error = "仍然无法确认单据号" + earlier.header.order_number +
                           "的销售是否已经保存，本次没有再次保存。请不要重新收款：连接恢复后再按一次收款，"
                           "同一笔销售不会重复保存。";
      paid.unsettled = earlier;
      return paid;
    }
    if (*stored && !same_sale(sale, earlier)) {
      paid.earlier_stored = true;
      paid.earlier_stored_text = earlier_stored(earlier) + kChangesNotStored;
      paid.outcome.order_number = earlier.header.order_number;
      return paid;
    }
    // Not stored (or stored as it stands now, which the sending finds): the
    // sale goes under the earlier number and time, as the same sale.
    header.order_number = earlier.header.order_number;
    header.sold_at = earlier.header.sold_at;
  }
  paid.outcome = record_sale(db, header, *sale.lines, sale.charge ? &*sale.charge : nullptr);
  if (paid.outcome.unknown) {
    SaleSending sent{header, *sale.lines, paid.outcome.sent_on};
    sent.header.order_number = paid.outcome.order_number;
    paid.unsettled = std::move(sent);
  }
  return paid;
}

PaidSale send_till_sale_waiting(Services& services, const SaleToSend& sale) {
  PaidSale paid;
  PleaseWait wait(services.please_wait, services.databases);
  const DbHandle db = services.databases.store_db.get();
  wait.run_serving_windows([&] { paid = send_till_sale(db, sale); });
  return paid;
}

}  // namespace kasvel
