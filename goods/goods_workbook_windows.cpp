#include "goods_workbook_windows.h"

#include "product_export_window.h"
#include "product_import_window.h"
#include "window_names.h"

#include <string>

namespace kasvel {
namespace {

// The workbook to import, "" when the user cancelled.
std::string choose_goods_workbook(Services& services, QWidget* from) {
  return services.files.open_file_name(from, {}, kGoodsImportFilter);
}

}  // namespace

void register_goods_workbook_windows(WindowRegistry& windows, Services& services) {
  windows.add(std::string(window_names::kProductImportWindow),
              [&services](QWidget* from) -> QDialog* {
                const std::string file = choose_goods_workbook(services, from);
                if (file.empty()) return nullptr;
                return new ProductImportWindow(services, file);
              });
  windows.add(std::string(window_names::kProductExportWindow),
              [&services](QWidget*) -> QDialog* { return new ProductExportWindow(services); });
}

}  // namespace kasvel
