#include "goods_windows.h"

#include "barcode_export_window.h"
#include "new_product_window.h"
#include "product_edit_window.h"
#include "product_manager_window.h"
#include "window_names.h"

namespace kasvel {

void register_goods_windows(WindowRegistry& windows, Services& services) {
  namespace names = window_names;
  windows.add(std::string(names::kNewProductWindow),
              [&services](QWidget*) -> QDialog* { return new NewProductWindow(services); });
  windows.add(std::string(names::kBarcodeExportWindow),
              [&services](QWidget*) -> QDialog* { return new BarcodeExportWindow(services); });
  windows.add(std::string(names::kProductManagerWindow),
              [&services](QWidget*) -> QDialog* { return new ProductManagerWindow(services); });
  windows.add(std::string(names::kProductEditWindow),
              [&services](QWidget*) -> QDialog* { return new ProductEditWindow(services); });
}

}  // namespace kasvel
