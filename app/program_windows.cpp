/*
 * Fills one WindowRegistry from every subsystem and then links names across them.
 * register_program_windows calls each subsystem's registrar in turn with the shared Services,
 * gives the settings window a reader of category names, and adds the till menu entries. Last, it
 * adds aliases so that the part names the checkout asks for lead to windows that other subsystems
 * registered.
 */
#include "program_windows.h"

#include "checkout_window_names.h"
#include "checkout_windows.h"
#include "goods_tables.h"
#include "goods_window_names.h"
#include "goods_windows.h"
#include "goods_workbook_windows.h"
#include "info_windows.h"
#include "label_print_window.h"
#include "member_windows.h"
#include "online_window_names.h"
#include "online_windows.h"
#include "people_window_names.h"
#include "report_window_names.h"
#include "report_windows.h"
#include "sale_document_windows.h"
#include "settings_window.h"
#include "staff_windows.h"
#include "till_menu_entries.h"
#include "till_window_names.h"

namespace kasvel {
namespace {

// The settings window lists the goods categories by name.
std::optional<std::vector<std::string>> category_names(const DbHandle& db) {
  // Null rows mean the read failed, which gives nullopt; a database with no categories gives an
  // empty list instead.
  const NamedRows categories = all_categories(db);
  if (!categories) return std::nullopt;
  std::vector<std::string> names;
  for (const NamedRow& c : *categories) names.push_back(c.name);
  return names;
}

// The windows of other subsystems that the checkout asks for by the part
// they play there, and the panel the till lays over its cart.
void cast_checkout_parts(WindowRegistry& windows) {
  // Each pair is the part name the checkout code asks for, then the window name another subsystem
  // registered for it.
  const std::pair<std::string_view, std::string_view> parts[] = {
      {till_windows::kMemberServiceWindow, people_names::kMemberServiceWindow},
      {till_windows::kNewMemberWindow, people_names::kNewMemberWindow},
      {till_windows::kSalesOrderQueryWindow, report_names::kSalesOrderQueryWindow},
      {till_windows::kProductEditWindow, goods_names::kProductEditWindow},
      {till_windows::kCrossBorderPanel, online_names::kCrossBorderPanel},
      {checkout_names::kReminderDateWindow, people_names::kReminderDateWindow},
  };
  for (const auto& [part, window] : parts) windows.add_alias(std::string(part), std::string(window));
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
  register_till_menu_entries(windows);
  // Runs after every registrar above, so each alias's target window has already been registered by
  // then.
  cast_checkout_parts(windows);
}

}  // namespace kasvel
