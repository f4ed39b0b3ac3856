#include "member_windows.h"

#include "member_class_window.h"
#include "member_import_window.h"
#include "member_manager_window.h"
#include "member_points_window.h"
#include "member_service_window.h"
#include "new_member_window.h"
#include "recharge_records_window.h"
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
}

}  // namespace kasvel
