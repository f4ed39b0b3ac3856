#include "member_windows.h"

#include "member_class_window.h"
#include "member_service_window.h"
#include "new_member_window.h"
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
}

}  // namespace kasvel
