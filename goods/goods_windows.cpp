/*
 * Registers the four goods windows that need no workbook, each under its name from
 * goods_window_names.h, then adds the goods-management menu entries that open those windows by the
 * same names.
 */
#include "goods_windows.h"

#include "barcode_export_window.h"
#include "goods_window_names.h"
#include "new_product_window.h"
#include "product_edit_window.h"
#include "product_manager_window.h"
#include "window_registration.h"

namespace kasvel {

void register_goods_windows(WindowRegistry& windows, Services& services) {
  namespace names = goods_names;
  // Each name given to add_window here is the one an entry below passes to opens(), so a renamed
  // window must change both places together.
  add_window<NewProductWindow>(windows, services, names::kNewProductWindow);
  add_window<BarcodeExportWindow>(windows, services, names::kBarcodeExportWindow);
  add_window<ProductManagerWindow>(windows, services, names::kProductManagerWindow);
  add_window<ProductEditWindow>(windows, services, names::kProductEditWindow);
  windows.add_menu_entries({
      {{"商品管理", 1, 10}, "录入产品", opens(names::kNewProductWindow)},
      {{"商品管理", 2, 10, "-管理商品"}, "管理产品", opens(names::kProductManagerWindow), true},
      {{"商品管理", 2, 20, "-管理商品"}, "编辑单个产品", opens(names::kProductEditWindow), true},
      {{"商品管理", 3, 20, "-批量导出事件"},
       "批量导出条码一维图",
       opens(names::kBarcodeExportWindow),
       true},
  });
}

}  // namespace kasvel
