#pragma once
// The boxes of one employee, shared by the registration and the edit window:
// job number, name, password, sex (two radio buttons), identity card,
// address, rights, position, hire date and salary in two columns. The sex
// and the five month and total values are typed into no box: the form holds
// them, and the boxes "编辑框10" … "编辑框15", which lie to the right of the
// window's visible area, only show them. The form keeps the controls it
// made; each window reads its own form, never another's.

#include "staff_accounts.h"

#include <QString>

#include <array>
#include <string>
#include <utility>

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

  // What a save stores (the id is left empty): the typed boxes as typed,
  // the rights as `rights_to_store` makes them, and the sex and month and
  // total values the form holds.
  StaffMember values() const;
  // Holds and shows an employee; the password box is emptied, as no stored
  // password is ever shown.
  void show(const StaffMember& staff);
  std::string password() const;
  // "编辑框1" … "编辑框15" by number, n from 1 to 15.
  TextBox* box(int n) const { return m_boxes.at(static_cast<std::size_t>(n - 1)); }
  // True when the password and every value a save stores hold some text.
  bool complete() const;

 private:
  // The radio buttons' handler: the sex held, shown in its box.
  void choose_sex(const char* sex);
  // Shows what the form holds in the boxes beyond the visible area and on
  // the radio buttons.
  void show_held_values();

  std::array<TextBox*, 15> m_boxes{};
  // Each radio button with the sex it stands for: "男" the first, "女" the
  // second.
  std::array<std::pair<QRadioButton*, const char*>, 2> m_sexes{};
  // The employee last shown; its sex and month and total values are what a
  // save stores of them.
  StaffMember m_held;
};

}  // namespace kasvel
