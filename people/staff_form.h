#pragma once
// The boxes of one employee, shared by the registration and the edit window:
// job number, name, password, sex (two radio buttons writing "男" or "女"
// into a box of its own), identity card, address, rights, position, hire
// date and salary in two columns, and the five month and total values,
// which lie to the right of the window's visible area. The form keeps the
// controls it made; each window reads its own form, never another's.

#include "staff_accounts.h"

#include <QString>

#include <array>
#include <string>

class QRadioButton;
class QWidget;

namespace kasvel {

class TextBox;

// The look the staff windows share.
inline constexpr const char* kStaffWindowStyle = R"(
QDialog { background: #f4f7fb; }
QLineEdit { font-size: 16px; }
QLabel, QPushButton, QRadioButton { font-size: 15px; }
QTreeWidget { font-size: 14px; }
)";

class StaffForm {
 public:
  // Makes the controls on `window`, their first row at `top`.
  StaffForm(QWidget* window, int top);

  // The values of the boxes (the id is left empty).
  StaffMember values() const;
  // Shows an employee; the password box is emptied, as no stored password
  // is ever shown.
  void show(const StaffMember& staff);
  std::string password() const;
  // "编辑框1" … "编辑框15" by number, n from 1 to 15.
  TextBox* box(int n) const { return m_boxes.at(static_cast<std::size_t>(n - 1)); }
  // True when every one of the fifteen boxes holds some text.
  bool complete() const;
  // Checks the radio button that matches the sex box ("男" the first, any
  // other text the second).
  void show_sex();

 private:
  void write_sex(const char* sex);

  std::array<TextBox*, 15> m_boxes{};
  QRadioButton* m_male = nullptr;
  QRadioButton* m_female = nullptr;
};

}  // namespace kasvel
