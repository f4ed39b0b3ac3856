#include "sale_document_windows.h"

#include "delivery_note_window.h"
#include "sales_order_query_window.h"
#include "till_sale.h"
#include "window_names.h"

namespace kasvel {

void register_sale_document_windows(WindowRegistry& windows, Services& services) {
  // The note is of the till's sale: it opens only from the till.
  windows.add(std::string(window_names::kDeliveryNoteWindow),
              [&services](QWidget* from) -> QDialog* {
                auto* till = dynamic_cast<TillSale*>(from);
                return till ? new DeliveryNoteWindow(services, *till) : nullptr;
              });
  // Opened from elsewhere, the reprint goes without the shop's picture.
  windows.add(std::string(window_names::kSalesOrderQueryWindow),
              [&services](QWidget* from) -> QDialog* {
                auto* till = dynamic_cast<TillSale*>(from);
                return new SalesOrderQueryWindow(services,
                                                 till ? till->shop_qr_picture() : QByteArray());
              });
}

}  // namespace kasvel
