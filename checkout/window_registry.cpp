/*
 * A single name-to-maker map, made on first use, backs every function here. Makers are stored and
 * looked up, then called to build a window. That window is either opened modally and deleted
 * afterwards, or shown without blocking and deleted on close.
 */
#include "window_registry.h"

#include "barcode_export_window.h"
#include "cashier_window.h"
#include "customs_id_window.h"
#include "payment_window.h"
#include "new_product_window.h"
#include "product_edit_window.h"
#include "product_manager_window.h"
#include "window_opener.h"

#include <map>
#include <memory>

namespace kasvel {
namespace {

std::map<std::string, WindowMaker>& makers() {
  static std::map<std::string, WindowMaker> m;
  return m;
}

}  // namespace

void register_window(const std::string& name, WindowMaker maker) {
  // An empty maker removes the name instead of storing something that could not be called.
  if (maker)
    makers()[name] = std::move(maker);
  else
    makers().erase(name);
}

WindowMaker window_maker(const std::string& name) {
  auto it = makers().find(name);
  return it == makers().end() ? WindowMaker() : it->second;
}

bool window_registered(const std::string& name) { return makers().count(name) > 0; }

bool open_registered_window(const std::string& name) {
  auto it = makers().find(name);
  if (it == makers().end()) return false;
  // Owned here, so the window is deleted when open_modal returns.
  std::unique_ptr<QDialog> window(it->second());
  if (!window) return false;
  // A window with no object name of its own takes the name it was registered under.
  if (window->objectName().isEmpty()) window->setObjectName(QString::fromStdString(name));
  open_modal(*window);
  return true;
}

bool show_registered_window(const std::string& name, QWidget* owner) {
  auto it = makers().find(name);
  if (it == makers().end()) return false;
  QDialog* window = it->second();
  if (!window) return false;
  if (window->objectName().isEmpty()) window->setObjectName(QString::fromStdString(name));
  window->setParent(owner, window->windowFlags() | Qt::Dialog);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setModal(false);
  window->show();
  return true;
}

void register_program_windows() {
  // The static flag makes every call after the first do nothing.
  static bool done = false;
  if (done) return;
  done = true;
  register_window("PaymentWindow", []() -> QDialog* {
    // With no cashier window the maker returns null, and opening PaymentWindow by name then
    // returns false.
    return cashier_window() ? new PaymentWindow(*cashier_window()) : nullptr;
  });
  register_window("CustomsIdWindow", [] { return new CustomsIdWindow(); });
  register_window("NewProductWindow", [] { return new NewProductWindow(); });
  register_window("BarcodeExportWindow", [] { return new BarcodeExportWindow(); });
  register_window("ProductManagerWindow", [] { return new ProductManagerWindow(); });
  register_window("ProductEditWindow", [] { return new ProductEditWindow(); });
}

}  // namespace kasvel
