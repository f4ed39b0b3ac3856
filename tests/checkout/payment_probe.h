#pragma once
// The steps and values of the payment windows that their controls run and
// keep, for tests that run a step without going through the control or
// read what the cashier does not see. The windows keep them private; other
// windows reach them only as SaleReminderDates and CardPaymentHost.

#include "card_payment_window.h"
#include "payment_window.h"

namespace kasvel::test {

struct PaymentProbe {
  // What the commit and the receipt read of the window.
  static SalePayment payment(const PaymentWindow& w) { return w.payment(); }
  static void set_remark(PaymentWindow& w, const std::string& remark) { w.m_remark = remark; }
  // The sale's commit, as both commit buttons run it.
  static void commit_sale(PaymentWindow& w) { w.commit_sale(); }
  // What the window does once the sale is stored.
  static void finish_paid_sale(PaymentWindow& w, bool customs_stored) {
    w.finish_paid_sale(customs_stored);
  }
  static PrintUnit& print_unit(PaymentWindow& w) { return w.m_printer; }
  // The row id of the member the card window would charge.
  static std::string card_member_id(const CardPaymentWindow& w) { return w.m_member.id; }
};

}  // namespace kasvel::test
