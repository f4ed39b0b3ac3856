/*
 * Registers the member and reminder windows with the window registry under their names, and adds
 * the member menu entries. Each registration is a factory that is handed the window asking to open
 * it. Several factories dynamic_cast that window to take the member, card, order or reminder they
 * work on. They open nothing, or open with no member, when the window is of another kind or has
 * nothing chosen.
 */
#include "member_windows.h"

#include "member_class_window.h"
#include "member_import_window.h"
#include "member_manager_window.h"
#include "member_order_detail_window.h"
#include "member_points_window.h"
#include "member_purchases_window.h"
#include "member_service_window.h"
#include "new_member_window.h"
#include "people_window_names.h"
#include "recharge_records_window.h"
#include "reminder_date_window.h"
#include "reminder_detail_window.h"
#include "reminder_list_window.h"
#include "sale_reminder_dates.h"
#include "services.h"
#include "till_member.h"
#include "window_registration.h"

namespace kasvel {

void register_member_windows(WindowRegistry& windows, Services& services) {
  add_window<NewMemberWindow>(windows, services, people_names::kNewMemberWindow);
  add_window<MemberClassWindow>(windows, services, people_names::kMemberClassWindow);
  windows.add(std::string(people_names::kMemberServiceWindow),
              [&services](QWidget* from) -> QDialog* {
                // The opening window becomes the till only when it is a TillMember; otherwise the
                // pointer is null and closing the service window hands no member over.
                return new MemberServiceWindow(services, dynamic_cast<TillMember*>(from));
              });
  // The panel works on the member another window shows; from anywhere else
  // there is nobody to change.
  add_window_from<MemberPointsWindow, MemberOnShow>(windows, services,
                                                    people_names::kMemberPointsWindow);
  add_window<RechargeRecordsWindow>(windows, services, people_names::kRechargeRecordsWindow);
  add_window<MemberManagerWindow>(windows, services, people_names::kMemberManagerWindow);
  windows.add(std::string(people_names::kMemberImportWindow),
              [&services](QWidget* from) -> QDialog* {
                const std::string file =
                    services.files.open_file_name(from, {}, kMemberImportFilter);
                // An empty file name gives nullptr, so no import window opens.
                if (file.empty()) return nullptr;
                std::function<void()> stored;
                // stored reloads the manager's member list; it stays empty when the import was not
                // opened from the member manager.
                if (auto* manager = dynamic_cast<MemberManagerWindow*>(from))
                  stored = [manager] { manager->load_member_list(); };
                return new MemberImportWindow(services, file, std::move(stored));
              });
  // The member shown in the service window; from elsewhere, nobody.
  windows.add(std::string(people_names::kMemberPurchasesWindow),
              [&services](QWidget* from) -> QDialog* {
                auto* service = dynamic_cast<MemberServiceWindow*>(from);
                // Opened from any other window, the history gets an empty card.
                return new MemberPurchasesWindow(services, service ? service->shown_card() : "");
              });
  windows.add(std::string(people_names::kMemberOrderDetailWindow),
              [&services](QWidget* from) -> QDialog* {
                auto* history = dynamic_cast<MemberPurchasesWindow*>(from);
                // The order detail takes its order from the purchases window it was opened from;
                // from any other window nothing opens.
                return history ? new MemberOrderDetailWindow(services, history->chosen_order())
                               : nullptr;
              });
  // Called from here, so registering the member windows also registers the reminder windows.
  register_reminder_windows(windows, services);
  namespace names = people_names;
  windows.add_menu_entries({
      {{"会员管理", 1, 10, "-管理"}, "注册新会员", opens(names::kNewMemberWindow)},
      {{"会员管理", 1, 20, "-管理"}, "管理会员", opens(names::kMemberManagerWindow), true},
      {{"会员管理", 1, 30, "-管理"}, "定时提醒", opens(names::kReminderListWindow)},
      {{"会员管理", 1, 40, "-管理"}, "查询充值记录", opens(names::kRechargeRecordsWindow), true},
      {.at = {"会员管理", 2, 10},
       .caption = "输入会员卡",
       .does = opens(names::kMemberServiceWindow),
       .shortcut = "F2"},
  });
}

void register_reminder_windows(WindowRegistry& windows, Services& services) {
  // The dates belong to the sale being paid: the window opens only from the
  // payment window, which outlives it (the date window is modal over it).
  add_window_from<ReminderDateWindow, SaleReminderDates>(windows, services,
                                                         people_names::kReminderDateWindow);
  add_window<ReminderListWindow>(windows, services, people_names::kReminderListWindow);
  // The sheet of the reminder chosen in the list, which it reloads after a
  // lock or unlock.
  windows.add(std::string(people_names::kReminderDetailWindow),
              [&services](QWidget* from) -> QDialog* {
                auto* list = dynamic_cast<ReminderListWindow*>(from);
                if (!list || !list->chosen_reminder()) return nullptr;
                auto* sheet = new ReminderDetailWindow(services, *list->chosen_reminder());
                // The list is the receiver and context of the connection, so Qt drops the
                // connection if the list is destroyed before the sheet.
                QObject::connect(sheet, &ReminderSheet::state_saved, list,
                                 &ReminderListWindow::load_reminder_list);
                return sheet;
              });
}

}  // namespace kasvel
