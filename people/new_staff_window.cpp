/*
 * Builds the employee registration dialog on a StaffForm, fills the form with starting values, and
 * stores the employee when a register button is pressed. The form must exist before fill_defaults
 * runs, and register_staff reads every value back from it at the press. The store runs while other
 * windows are served, and m_busy keeps a second press from starting a second store. The result of
 * the store picks the message shown and whether the dialog closes.
 */
#include "new_staff_window.h"

#include "clock.h"
#include "please_wait_window.h"
#include "reentry_guard.h"
#include "services.h"
#include "staff_messages.h"
#include "staff_rules.h"
#include "text_box.h"
#include "texts.h"
#include "till_widgets.h"
#include "toast_window.h"
#include "window_parts.h"

namespace kasvel {

NewStaffWindow::NewStaffWindow(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services) {
  setObjectName("NewStaffWindow");
  setFixedSize(612, 306);
  setStyleSheet(kStaffWindowStyle);
  create_controls();
  set_shop_title(*this, m_services.settings(), "员工注册");
  fill_defaults();
  m_form->box(2)->setFocus();
}

NewStaffWindow::~NewStaffWindow() = default;

void NewStaffWindow::create_controls() {
  m_form = std::make_unique<StaffForm>(this, 20);
  // The plain buttons lie beneath the picture buttons; both do the same.
  QPushButton* cancel = make_till_button("按钮1", "取消录入", this, {120, 246, 160, 44});
  QPushButton* cancel_picture = make_till_button("图形按钮1", "取消", this, {120, 246, 160, 44});
  QPushButton* add = make_till_button("按钮2", "录入新数据", this, {332, 246, 160, 44});
  QPushButton* add_picture = make_till_button("图形按钮2", "注册", this, {332, 246, 160, 44});
  connect_clicks(this, {add, add_picture}, [this] { register_staff(); });
  connect_clicks(this, {cancel, cancel_picture}, [this] { reject(); });
}

void NewStaffWindow::fill_defaults() {
  StaffMember staff;
  // The random job number is only a starting value: register_staff stores whatever the form holds
  // when the button is pressed.
  staff.job_number = random_digits(6, 0);
  staff.sex = "男";
  staff.rights = "员工权限";
  staff.hire_date = today_text(m_services.clock.now());
  // Each of the five counters is reached through a pointer to member, so one assignment sets every
  // count and total of a new employee to "0".
  for (std::string StaffMember::*value : {&StaffMember::month_sales, &StaffMember::month_items,
                                          &StaffMember::month_days, &StaffMember::total_sales,
                                          &StaffMember::total_days})
    staff.*value = "0";
  m_form->show(staff);
}

void NewStaffWindow::register_staff() {
  // Clicks can arrive while the store is running, because the wait serves windows; such a press
  // returns here at once.
  const ReentryGuard hold(m_busy);
  if (!hold) return;
  const StaffMember staff = m_form->values();
  // The reserved name is checked before completeness, so it is refused even when other boxes are
  // still empty.
  if (is_reserved_account_name(staff.name)) {
    m_services.messages.tell("您不能注册成管理员帐号！");
    return;
  }
  if (!m_form->complete()) {
    m_services.toast.show("请输入完整内容，不得有空数据！");
    return;
  }
  // Starts as Failed, so the switch's default branch answers unless the store reports another
  // outcome.
  StaffChange result = StaffChange::Failed;
  {
    const DbHandle db = m_services.databases.store_db;
    const std::string password = m_form->password();
    // The rights giver is taken from the session at the press, and the store checks the chosen
    // rights against it.
    const RightsGiver giver = rights_giver(m_services.session);
    PleaseWait wait(m_services.please_wait, m_services.databases);
    // kasvel:: is spelt out because inside the class the bare name would mean this member
    // function.
    wait.run_serving_windows(
        [&] { result = kasvel::register_staff(db, staff, password, giver); });
  }
  switch (result) {
    case StaffChange::Done:
      // The job number is what the employee is told, not the login name.
      m_services.toast.show("恭喜,注册成功！您的帐号(工号)为：" + staff.job_number, 500);
      accept();
      return;
    case StaffChange::RightsRefused:
      m_services.toast.show(kOnlyAdministratorGivesRights, 400);
      return;
    // An unknown outcome is told in a message box rather than a toast, and the window stays open.
    case StaffChange::Unknown:
      m_services.messages.tell(kStaffRegistrationUnknown);
      return;
    default:
      // The boxes keep what was typed, so a second press tries again.
      m_services.toast.show("注册失败！");
      return;
  }
}

}  // namespace kasvel
