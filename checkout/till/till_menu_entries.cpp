/*
 * Gathers the menu entry of every till step and appends the three promotion entries under 活动管理 at
 * places 10, 20 and 30. The first of these only tells a notice and the other two are hidden. All
 * of them are registered in one call.
 */
#include "till_menu_entries.h"

#include "cashier_window.h"
#include "window_registry.h"

namespace kasvel {

void register_till_menu_entries(WindowRegistry& windows) {
  std::vector<MenuEntry> entries;
  for (const CashierWindow::TillStep& step : CashierWindow::till_steps())
    entries.push_back(step.entry);
  // The promotions: coupons are announced, the rest not shown.
  entries.insert(entries.end(),
                 {{{"活动管理", 1, 10}, "优惠卷管理", tells("尚未开放")},
                  {.at = {"活动管理", 1, 20}, .caption = "说口令管理", .hidden = true},
                  {.at = {"活动管理", 1, 30}, .caption = "抽奖管理", .hidden = true}});
  windows.add_menu_entries(entries);
}

}  // namespace kasvel
