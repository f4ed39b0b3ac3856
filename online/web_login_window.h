#pragma once
// Finds the buyer of a cross-border order among the web shop's users, by
// the exact user name or the exact member card bound to the user; no
// password is asked. The user found goes to the order (id, bound card and
// the stored user name, by which the order reads the user again). A user
// found by name without a bound card is offered BindCardWindow. Whenever
// the window closes, the order reads its buyer afresh, and when no delivery
// address is known yet LoginConsigneeWindow asks for it.

#include "web_user_order.h"
#include "web_user_step.h"
#include "web_users.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;

namespace kasvel {

class TextBox;
struct Services;

class WebLoginWindow : public QDialog, public WebUserStep {
  Q_OBJECT

 public:
  WebLoginWindow(Services& services, WebUserOrder& order);

  // The user found by the last login; empty before.
  const WebUser& logged_in_user() const { return m_user; }

  WebUserOrder& web_user_order() override { return m_order; }
  // A card was bound to the user found: the login is complete.
  void next_step_done() override { m_step_done = true; }

 protected:
  // Every closing hands over to the order (see above), once.
  void done(int result) override;

 private:
  // What the typed text names: a member card or a user name. "组合框1"
  // holds the mode as each item's data.
  enum class LoginBy { Card, Name };

  // The mode chosen; none while nothing is chosen.
  std::optional<LoginBy> chosen_mode() const;
  void log_in_web_user();
  // The look-up by `by`; nothing when the box is empty (the mode's toast
  // was shown).
  std::optional<WebUserLookup> look_up_typed_user(LoginBy by);
  void hand_user_to_order(const WebUser& user);

  Services& m_services;
  WebUserOrder& m_order;
  QComboBox* m_mode = nullptr;
  TextBox* m_typed = nullptr;
  QLabel* m_user_id = nullptr;
  WebUser m_user;
  bool m_step_done = false;
  bool m_closed = false;
};

}  // namespace kasvel
