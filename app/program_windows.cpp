#include "program_windows.h"

#include "checkout_windows.h"
#include "goods_windows.h"
#include "goods_workbook_windows.h"
#include "info_windows.h"
#include "label_print_window.h"
#include "member_windows.h"
#include "online_windows.h"

namespace kasvel {

void register_program_windows(WindowRegistry& windows, Services& services) {
  register_checkout_windows(windows, services);
  register_goods_windows(windows, services);
  register_goods_workbook_windows(windows, services);
  register_label_windows(windows, services);
  register_member_windows(windows, services);
  register_info_windows(windows, services);
  register_online_windows(windows, services);
}

}  // namespace kasvel
