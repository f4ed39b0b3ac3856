#pragma once
// One employee opened from the staff list: every value can be changed and
// saved, or the employee deleted. The stored password is never shown: the
// password box starts empty, and left empty it keeps the stored one.

#include "staff_form.h"

#include <QDialog>

#include <memory>

namespace kasvel {

struct Services;
class TextBox;

class StaffEditWindow : public QDialog {
  Q_OBJECT

 public:
  // Shows `staff` as the list read it. The window closes with Accepted once
  // the employee was saved or deleted.
  StaffEditWindow(Services& services, const StaffMember& staff, QWidget* parent = nullptr);
  ~StaffEditWindow() override;

  // Both save buttons: refuses the reserved account name and the
  // administrator's rights given by anyone but an administrator.
  void save_staff();
  // Deletes the employee after a question, unless the employee as opened or
  // the stored rights say administrator (whatever the rights box shows).
  void delete_staff();

 private:
  void create_controls();

  Services& m_services;
  // The employee as opened: its id is the row every change goes to.
  const StaffMember m_staff;
  std::unique_ptr<StaffForm> m_form;
  TextBox* m_id = nullptr;
  bool m_busy = false;
};

}  // namespace kasvel
