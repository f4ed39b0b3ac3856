/*
 * Registers the goods import and export windows and their two menu entries. The import window has
 * a maker of its own that asks for a workbook through the file service first and makes no window
 * when none is chosen. The export window is added like the other goods windows.
 */
#include "goods_workbook_windows.h"

#include "goods_window_names.h"
#include "product_export_window.h"
#include "product_import_window.h"
#include "window_registration.h"

#include <string>

namespace kasvel {
namespace {

// The workbook to import, "" when the user cancelled.
std::string choose_goods_workbook(Services& services, QWidget* from) {
  return services.files.open_file_name(from, {}, kGoodsImportFilter);
}

}  // namespace

void register_goods_workbook_windows(WindowRegistry& windows, Services& services) {
  windows.add(std::string(goods_names::kProductImportWindow),
              [&services](QWidget* from) -> QDialog* {
                const std::string file = choose_goods_workbook(services, from);
                if (file.empty()) return nullptr;
                return new ProductImportWindow(services, file);
              });
  add_window<ProductExportWindow>(windows, services, goods_names::kProductExportWindow);
  windows.add_menu_entries({
      {{"商品管理", 3, 10, "-批量导入事件"},
       "批量导入产品excel",
       opens(goods_names::kProductImportWindow),
       true},
      {{"商品管理", 3, 30, "-批量导出事件"},
       "批量导出产品excel",
       opens(goods_names::kProductExportWindow),
       true},
  });
}

}  // namespace kasvel
