#include "sale_document_windows.h"

#include "delivery_note_window.h"
#include "report_window_names.h"
#include "sales_order_query_window.h"
#include "till_sale.h"
#include "window_registration.h"

namespace kasvel {

void register_sale_document_windows(WindowRegistry& windows, Services& services) {
  // The note is of the till's sale: it opens only from the till.
  add_window_from<DeliveryNoteWindow, TillSale>(windows, services, report_names::kDeliveryNoteWindow);
  // Opened from elsewhere, the reprint goes without the shop's picture.
  windows.add(std::string(report_names::kSalesOrderQueryWindow),
              [&services](QWidget* from) -> QDialog* {
                auto* till = dynamic_cast<TillSale*>(from);
                return new SalesOrderQueryWindow(services,
                                                 till ? till->shop_qr_picture() : QByteArray());
              });
  windows.add_menu_entries({
      {{"销售查询", 2, 20}, "销售单查询", opens(report_names::kSalesOrderQueryWindow)},
      {{"A4打印管理", 1, 30, "-销售窗口"}, "打印销售单", opens(report_names::kDeliveryNoteWindow)},
  });
}

}  // namespace kasvel
