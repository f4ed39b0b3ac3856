#include "checkout_windows.h"

#include "checkout_window_names.h"
#include "customs_id_window.h"
#include "payment_window.h"
#include "till_sale.h"
#include "window_registration.h"

namespace kasvel {

void register_checkout_windows(WindowRegistry& windows, Services& services) {
  // Both work on the till's sale: they open only from the till (or from a
  // window that names the till as where the request came from).
  add_window_from<PaymentWindow, TillSale>(windows, services, checkout_names::kPaymentWindow);
  add_window_from<CustomsIdWindow, TillSale>(windows, services, checkout_names::kCustomsIdWindow);
}

}  // namespace kasvel
