#include "goods_windows.h"

#include "barcode_export_window.h"
#include "new_product_window.h"
#include "product_edit_window.h"
#include "product_manager_window.h"
#include "window_names.h"
#include "window_registration.h"

namespace kasvel {

void register_goods_windows(WindowRegistry& windows, Services& services) {
  namespace names = window_names;
  add_window<NewProductWindow>(windows, services, names::kNewProductWindow);
  add_window<BarcodeExportWindow>(windows, services, names::kBarcodeExportWindow);
  add_window<ProductManagerWindow>(windows, services, names::kProductManagerWindow);
  add_window<ProductEditWindow>(windows, services, names::kProductEditWindow);
}

}  // namespace kasvel
