#pragma once
// Registers the buyer of a cross-border order as a new user of the web
// shop: account name, password (stored in the shop's own format), e-mail
// and member card. A user stored goes to the order, and
// RegisterConsigneeWindow asks for the buyer's consignee and customs data;
// once they are stored this window closes too.

#include "web_user_order.h"
#include "web_user_step.h"

#include <QDialog>

namespace kasvel {

class TextBox;
struct Services;

class WebRegisterWindow : public QDialog, public WebUserStep {
  Q_OBJECT

 public:
  WebRegisterWindow(Services& services, WebUserOrder& order);

  WebUserOrder& web_user_order() override { return m_order; }
  void next_step_done() override { m_step_done = true; }

 private:
  // The e-mail box follows the account box: the account, "@" and the mail
  // domain of the settings. The password is never made from the account.
  void prefill_web_registration(const QString& account);
  void register_web_user();

  Services& m_services;
  WebUserOrder& m_order;
  TextBox* m_account = nullptr;
  TextBox* m_password = nullptr;
  TextBox* m_email = nullptr;
  TextBox* m_card = nullptr;
  bool m_step_done = false;
};

}  // namespace kasvel
