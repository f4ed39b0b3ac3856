#include "member_windows.h"

#include "member_class_window.h"
#include "member_import_window.h"
#include "member_manager_window.h"
#include "member_order_detail_window.h"
#include "member_points_window.h"
#include "member_purchases_window.h"
#include "member_service_window.h"
#include "new_member_window.h"
#include "recharge_records_window.h"
#include "reminder_date_window.h"
#include "reminder_detail_window.h"
#include "reminder_list_window.h"
#include "sale_reminder_dates.h"
#include "services.h"
#include "till_member.h"
#include "window_names.h"

namespace kasvel {

void register_member_windows(WindowRegistry& windows, Services& services) {
  windows.add(std::string(window_names::kNewMemberWindow),
              [&services](QWidget*) -> QDialog* { return new NewMemberWindow(services); });
  windows.add(std::string(window_names::kMemberClassWindow),
              [&services](QWidget*) -> QDialog* { return new MemberClassWindow(services); });
  windows.add(std::string(window_names::kMemberServiceWindow),
              [&services](QWidget* from) -> QDialog* {
                return new MemberServiceWindow(services, dynamic_cast<TillMember*>(from));
              });
  windows.add(std::string(window_names::kMemberPointsWindow),
              [&services](QWidget* from) -> QDialog* {
                // The panel works on the member another window shows; from
                // anywhere else there is nobody to change.
                auto* shown = dynamic_cast<MemberOnShow*>(from);
                return shown ? new MemberPointsWindow(services, *shown) : nullptr;
              });
  windows.add(std::string(window_names::kRechargeRecordsWindow),
              [&services](QWidget*) -> QDialog* { return new RechargeRecordsWindow(services); });
  windows.add(std::string(window_names::kMemberManagerWindow),
              [&services](QWidget*) -> QDialog* { return new MemberManagerWindow(services); });
  windows.add(std::string(window_names::kMemberImportWindow),
              [&services](QWidget* from) -> QDialog* {
                const std::string file =
                    services.files.open_file_name(from, {}, kMemberImportFilter);
                if (file.empty()) return nullptr;
                std::function<void()> stored;
                if (auto* manager = dynamic_cast<MemberManagerWindow*>(from))
                  stored = [manager] { manager->load_member_list(); };
                return new MemberImportWindow(services, file, std::move(stored));
              });
  // The member shown in the service window; from elsewhere, nobody.
  windows.add(std::string(window_names::kMemberPurchasesWindow),
              [&services](QWidget* from) -> QDialog* {
                auto* service = dynamic_cast<MemberServiceWindow*>(from);
                return new MemberPurchasesWindow(services, service ? service->shown_card() : "");
              });
  windows.add(std::string(window_names::kMemberOrderDetailWindow),
              [&services](QWidget* from) -> QDialog* {
                auto* history = dynamic_cast<MemberPurchasesWindow*>(from);
                return history ? new MemberOrderDetailWindow(services, history->chosen_order())
                               : nullptr;
              });
  register_reminder_windows(windows, services);
}

void register_reminder_windows(WindowRegistry& windows, Services& services) {
  // The dates belong to the sale being paid: the window opens only from the
  // payment window, which outlives it (the date window is modal over it).
  windows.add(std::string(window_names::kReminderDateWindow),
              [&services](QWidget* from) -> QDialog* {
                auto* sale = dynamic_cast<SaleReminderDates*>(from);
                return sale ? new ReminderDateWindow(services, *sale) : nullptr;
              });
  windows.add(std::string(window_names::kReminderListWindow),
              [&services](QWidget*) -> QDialog* { return new ReminderListWindow(services); });
  // The sheet of the reminder chosen in the list, which it reloads after a
  // lock or unlock.
  windows.add(std::string(window_names::kReminderDetailWindow),
              [&services](QWidget* from) -> QDialog* {
                auto* list = dynamic_cast<ReminderListWindow*>(from);
                if (!list || !list->chosen_reminder()) return nullptr;
                auto* sheet = new ReminderDetailWindow(services, *list->chosen_reminder());
                QObject::connect(sheet, &ReminderSheet::state_saved, list,
                                 &ReminderListWindow::load_reminder_list);
                return sheet;
              });
}

}  // namespace kasvel
