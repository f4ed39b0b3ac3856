#pragma once
// Member classes: add a class (a name and a discount factor such as "0.8"),
// or change the factor of an existing one. Classes are never deleted.
// Members refer to their class by name.

#include "till_widgets.h"

#include <QDialog>

#include <string>

class QComboBox;

namespace kasvel {

struct Services;
class TextBox;

class MemberClassWindow : public QDialog {
  Q_OBJECT

 public:
  explicit MemberClassWindow(Services& services, QWidget* parent = nullptr);

  // Fills the class list (the window's first read, once it is on screen);
  // no class is chosen afterwards. A read that fails is told and leaves the
  // list as it was.
  void load_member_class_list();
  // Shows the row id and factor of the chosen class, as read with the list;
  // with no class chosen both are left as they were.
  void show_selected_member_class();
  void add_member_class();
  void change_member_class();

 signals:
  // A class was added: the registration window reloads its class list.
  void class_added();

 private:
  void create_controls();
  void connect_controls();
  // False, with a notice, when the box holds no factor the till can use.
  bool factor_accepted(TextBox* factor_box);

  Services& m_services;
  bool m_busy = false;
  // The row id of the class last chosen from the list, "" before the first
  // choice: the key of every change.
  std::string m_chosen_class_id;
  TextBox* m_new_name = nullptr;       // "编辑框1"
  TextBox* m_new_factor = nullptr;     // "编辑框2"
  QComboBox* m_classes = nullptr;      // "组合框1"
  TextBox* m_chosen_factor = nullptr;  // "编辑框3"
  TextBox* m_chosen_id = nullptr;      // "编辑框4", hidden: shows m_chosen_class_id
  ButtonPair m_add;     // "按钮1" and "图形按钮1"
  ButtonPair m_reload;  // "按钮3" and "图形按钮2"
  ButtonPair m_change;  // "按钮2" and "图形按钮3"
};

}  // namespace kasvel
