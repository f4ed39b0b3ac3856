#include "till_menu_entries.h"

#include "till_window_names.h"
#include "window_registry.h"

namespace kasvel {

void register_till_menu_entries(WindowRegistry& windows) {
  windows.add_menu_entries({
      {.at = {"会员管理", 1, 50, "-其他"},
       .caption = "商品挂单",
       .does = runs_host_step(till_steps::kHoldCart),
       .shortcut = "F6"},
      {{"A4打印管理", 1, 10, "-送货单打印"}, "线上支付", runs_host_step(till_steps::kOnlinePaidSlip)},
      {{"A4打印管理", 1, 20, "-送货单打印"}, "货到付款", runs_host_step(till_steps::kCashOnDeliverySlip)},
      {{"系统设置", 1, 50}, "退出软件", runs_host_step(till_steps::kExitProgram)},
      // The promotions: coupons are announced, the rest not shown.
      {{"活动管理", 1, 10}, "优惠卷管理", tells("尚未开放")},
      {.at = {"活动管理", 1, 20}, .caption = "说口令管理", .hidden = true},
      {.at = {"活动管理", 1, 30}, .caption = "抽奖管理", .hidden = true},
  });
}

}  // namespace kasvel
