#include "checkout_windows.h"

#include "till_sale.h"
#include "customs_id_window.h"
#include "payment_window.h"
#include "checkout_window_names.h"

namespace kasvel {

void register_checkout_windows(WindowRegistry& windows, Services& services) {
  // Both work on the till's sale: they open only from the till (or from a
  // window that names the till as where the request came from).
  windows.add(std::string(checkout_names::kPaymentWindow), [&services](QWidget* from) -> QDialog* {
    auto* till = dynamic_cast<TillSale*>(from);
    return till ? new PaymentWindow(services, *till) : nullptr;
  });
  windows.add(std::string(checkout_names::kCustomsIdWindow), [&services](QWidget* from) -> QDialog* {
    auto* till = dynamic_cast<TillSale*>(from);
    return till ? new CustomsIdWindow(services, *till) : nullptr;
  });
}

}  // namespace kasvel
