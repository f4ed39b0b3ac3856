#include "program_windows.h"

#include "checkout_windows.h"
#include "goods_tables.h"
#include "goods_windows.h"
#include "goods_workbook_windows.h"
#include "info_windows.h"
#include "label_print_window.h"
#include "member_windows.h"
#include "online_windows.h"
#include "report_windows.h"
#include "sale_document_windows.h"
#include "settings_window.h"
#include "staff_windows.h"

namespace kasvel {
namespace {

// The settings window lists the goods categories by name.
std::optional<std::vector<std::string>> category_names(const DbHandle& db) {
  const NamedRows categories = all_categories(db);
  if (!categories) return std::nullopt;
  std::vector<std::string> names;
  for (const NamedRow& c : *categories) names.push_back(c.name);
  return names;
}

}  // namespace

void register_program_windows(WindowRegistry& windows, Services& services) {
  register_checkout_windows(windows, services);
  register_goods_windows(windows, services);
  register_goods_workbook_windows(windows, services);
  register_label_windows(windows, services);
  register_member_windows(windows, services);
  register_report_windows(windows, services);
  register_sale_document_windows(windows, services);
  register_info_windows(windows, services);
  register_staff_windows(windows, services);
  register_settings_window(windows, services, category_names);
  register_online_windows(windows, services);
}

}  // namespace kasvel
