#pragma once
// Binds a member card to the web user the login found without one, so the
// buyer can log in by card afterwards. Opened modally from WebLoginWindow;
// a card bound completes that login.

#include <QDialog>

namespace kasvel {

class TextBox;
class WebLoginWindow;
struct Services;

class BindCardWindow : public QDialog {
  Q_OBJECT

 public:
  BindCardWindow(Services& services, WebLoginWindow& login);

 private:
  void bind_member_card();

  Services& m_services;
  WebLoginWindow& m_login;
  TextBox* m_card = nullptr;
};

}  // namespace kasvel
