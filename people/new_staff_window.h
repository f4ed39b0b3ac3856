#pragma once
// Registers an employee, who is at the same time a login account: job
// number (six random digits to start with), name (the account name),
// password, sex, identity card, address, rights, position, hire date
// (today) and salary. The password is stored as a salted hash.

#include "staff_form.h"

#include <QDialog>

#include <memory>

namespace kasvel {

struct Services;

class NewStaffWindow : public QDialog {
  Q_OBJECT

 public:
  explicit NewStaffWindow(Services& services, QWidget* parent = nullptr);
  ~NewStaffWindow() override;

  // Both register buttons: refuses the reserved account name, an empty box
  // and the administrator's rights given by anyone but an administrator,
  // then stores the employee and closes.
  void register_staff();

 private:
  void create_controls();
  void fill_defaults();

  Services& m_services;
  std::unique_ptr<StaffForm> m_form;
  bool m_busy = false;
};

}  // namespace kasvel
