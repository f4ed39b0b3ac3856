#include "goods_workbook_windows.h"

#include "product_export_window.h"
#include "product_import_window.h"
#include "toast_window.h"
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

bool open_goods_import(Services& services, QWidget* from) {
  if (!services.session.is_administrator()) {
    show_toast("对不起，您没有使用权限！", 0, 0, 0, {}, 0, 300, 100);
    return false;
  }
  const std::string file = choose_goods_workbook(services, from);
  if (file.empty()) return false;
  // Modal and without an owner, as the till's other goods windows.
  ProductImportWindow window(services, file);
  services.opener.open_modal(window);
  return true;
}

}  // namespace kasvel
