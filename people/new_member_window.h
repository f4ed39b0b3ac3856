#pragma once
// Registers one member: a card number (typed, scanned or generated from the
// shop's card prefix), a class chosen from the member classes, name, phone,
// ID-card number and address. Balance and points start at "0". The classes
// are added in MemberClassWindow, opened from here; this window's class list
// is reloaded after an add.

#include "till_widgets.h"

#include <QDialog>

class QComboBox;

namespace kasvel {

struct Services;
class TextBox;

class NewMemberWindow : public QDialog {
  Q_OBJECT

 public:
  explicit NewMemberWindow(Services& services, QWidget* parent = nullptr);

  // Fills the class list from the member classes and selects the first (the
  // window's first read, once it is on screen); a read that fails is told
  // and leaves the list as it was.
  void load_registration_classes();
  // Shows the factor of the chosen class, as read with the list, in
  // "编辑框8"; with no class chosen it is left as it was.
  void show_registration_discount();
  void generate_card_number();
  void register_member();
  void open_member_classes();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void create_controls();
  void connect_controls();

  Services& m_services;
  bool m_busy = false;
  TextBox* m_card = nullptr;
  QComboBox* m_class = nullptr;
  TextBox* m_discount = nullptr;
  TextBox* m_name = nullptr;                // "编辑框2"
  TextBox* m_phone = nullptr;               // "编辑框3"
  TextBox* m_id_number = nullptr;           // "编辑框6"
  TextBox* m_address = nullptr;             // "编辑框7"
  ButtonPair m_add_class;                   // "按钮2" and "图形按钮3"
  ButtonPair m_register;                    // "按钮4" and "图形按钮2"
  ButtonPair m_cancel;                      // "按钮1" and "图形按钮1"
  QPushButton* m_generate_card = nullptr;   // "图形按钮6"
  QPushButton* m_reload_classes = nullptr;  // "按钮3"
};

}  // namespace kasvel
