/*
 * Changes or deletes one employee as the staff list loaded it, always against that employee's row
 * id. The constructor builds the boxes through StaffForm and fills them from the loaded employee.
 * On the demonstration database it also disables the name and password boxes. Saving and deleting
 * both go through a reentry guard on m_busy and run their database call under the please-wait
 * notice while windows are served. Each then turns the StaffChange result into a toast or a
 * message, and only Done closes the window with accept.
 */
#include "staff_edit_window.h"

#include "please_wait_window.h"
#include "reentry_guard.h"
#include "services.h"
#include "staff_messages.h"
#include "staff_rules.h"
#include "text_box.h"
#include "till_widgets.h"
#include "toast_window.h"
#include "window_parts.h"

namespace kasvel {
namespace {

// A demonstration database whose login name and password stay as they are.
constexpr std::string_view kDemoDatabase = "test1";

}  // namespace

StaffEditWindow::StaffEditWindow(Services& services, const StaffMember& staff, QWidget* parent)
    : QDialog(parent), m_services(services), m_staff(staff) {
  setObjectName("StaffEditWindow");
  setFixedSize(612, 306);
  setStyleSheet(kStaffWindowStyle);
  create_controls();
  set_shop_title(*this, m_services.settings(), "员工管理");
  m_id->set_text(m_staff.id);
  m_form->show(m_staff);
  // A disabled box still gives its text, so a save here carries the loaded name and an empty
  // password box, which keeps the stored password.
  if (m_services.settings().store_database() == kDemoDatabase) {
    m_form->box(2)->setEnabled(false);
    m_form->box(3)->setEnabled(false);
  }
}

StaffEditWindow::~StaffEditWindow() = default;

void StaffEditWindow::create_controls() {
  // The row id only shows which row this is: every change goes to the row
  // the window was opened with.
  make_till_label({}, "ID：", this, {14, 6, 40, 26});
  m_id = make_till_box("ID", this, {54, 6, 80, 26});
  m_id->setReadOnly(true);
  m_form = std::make_unique<StaffForm>(this, 40);
  // show() always empties this box, so the hint tells the user that leaving it empty changes
  // nothing.
  m_form->box(3)->setPlaceholderText("不修改请留空");
  QPushButton* remove = make_till_button("图形按钮3", "删除", this, {40, 256, 160, 44});
  QPushButton* cancel = make_till_button("按钮1", "取消修改", this, {226, 256, 160, 44});
  // Each text button has a picture twin at the same place, and both of a pair are wired to the
  // same handler below.
  QPushButton* cancel_picture = make_till_button("图形按钮1", "取消", this, {226, 256, 160, 44});
  QPushButton* save = make_till_button("按钮2", "修改资料", this, {412, 256, 160, 44});
  QPushButton* save_picture = make_till_button("图形按钮2", "保存", this, {412, 256, 160, 44});
  connect_clicks(this, {save, save_picture}, [this] { save_staff(); });
  connect(remove, &QPushButton::clicked, this, [this] { delete_staff(); });
  connect_clicks(this, {cancel, cancel_picture}, [this] { reject(); });
}

void StaffEditWindow::save_staff() {
  // Save and delete share m_busy, so a click that arrives while either one is still running is
  // dropped.
  const ReentryGuard hold(m_busy);
  if (!hold) return;
  StaffMember staff = m_form->values();
  // values() leaves the id empty; the opened employee's id picks the row.
  staff.id = m_staff.id;
  // Refused before anything reaches the database.
  if (is_reserved_account_name(staff.name)) {
    m_services.messages.tell("无法修改为管理员帐号！");
    return;
  }
  StaffChange result = StaffChange::Failed;
  {
    const DbHandle db = m_services.databases.store_db;
    const std::string password = m_form->password();
    const RightsGiver giver = rights_giver(m_services.session);
    PleaseWait wait(m_services.please_wait, m_services.databases);
    // result stays Failed unless the call returns, so a call that never sets it counts as a
    // failure.
    wait.run_serving_windows([&] { result = kasvel::save_staff(db, staff, password, giver); });
  }
  if (result == StaffChange::RightsRefused) {
    m_services.toast.show(kOnlyAdministratorGivesRights, 400);
    return;
  }
  if (result == StaffChange::Unknown) {
    m_services.messages.tell(kStaffChangeUnknown);
    return;
  }
  // Failed and any other result that was not handled above end up here.
  if (result != StaffChange::Done) {
    m_services.toast.show("修改失败！");
    return;
  }
  m_services.toast.show("修改成功！");
  accept();
}

void StaffEditWindow::delete_staff() {
  const ReentryGuard hold(m_busy);
  if (!hold) return;
  // The employee as loaded decides, not the rights box, which may have been
  // edited without saving; the deletion itself checks the stored rights.
  if (m_staff.rights == kAdministratorRole) {
    m_services.toast.show(kAdministratorNotDeleted, 400);
    return;
  }
  // The default button is No, so Enter alone does not delete.
  const int answer = m_services.messages.ask_with_default(
      "您确定要删除这个用户吗？", kNoticeTitle, Buttons::YesNo, Icon::Question, answer::kNo);
  if (answer != answer::kYes) return;
  StaffChange result = StaffChange::Failed;
  {
    const DbHandle db = m_services.databases.store_db;
    PleaseWait wait(m_services.please_wait, m_services.databases);
    wait.run_serving_windows([&] { result = kasvel::delete_staff(db, m_staff.id); });
  }
  switch (result) {
    case StaffChange::Done:
      m_services.toast.show("恭喜！删除成功！");
      accept();
      return;
    // The stored rights said administrator, although the employee as loaded did not.
    case StaffChange::Administrator:
      m_services.toast.show(kAdministratorNotDeleted, 400);
      return;
    case StaffChange::Unknown:
      m_services.messages.tell(kStaffChangeUnknown);
      return;
    default:
      m_services.toast.show("抱歉！删除失败！");
      return;
  }
}

}  // namespace kasvel
