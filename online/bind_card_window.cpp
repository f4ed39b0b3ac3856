/*
 * A dialog with one card box and a default bind button. bind_member_card writes the typed card to
 * the web user the login window holds, on the shop connection with the windows served, then gives
 * the card, user name and user id to the login window's order, marks the login's step done and
 * closes.
 */
#include "bind_card_window.h"

#include "please_wait.h"
#include "services.h"
#include "web_user_window_setup.h"
#include "text_box.h"
#include "till_widgets.h"
#include "web_login_window.h"

#include <QPushButton>

namespace kasvel {

BindCardWindow::BindCardWindow(Services& services, WebLoginWindow& login)
    : QDialog(nullptr), m_services(services), m_login(login) {
  begin_web_user_window(*this, services, "BindCardWindow", {550, 154});
  setWindowTitle("绑定会员卡");

  make_till_label("透明标签1", "需绑定的卡号：", this, {24, 28, 120, 32});
  m_card = make_till_box("编辑框1", this, {150, 28, 370, 32});
  auto* bind = new QPushButton("绑定", this);
  bind->setObjectName("按钮1");
  bind->setGeometry(150, 88, 160, 40);
  bind->setDefault(true);

  connect(bind, &QPushButton::clicked, this, [this] { bind_member_card(); });
  m_card->setFocus();
}

void BindCardWindow::bind_member_card() {
  const std::string card = m_card->text_utf8();
  // An empty card would be reported bound while the user still has none.
  if (card.empty()) {
    m_services.toast.show("请输入需绑定的卡号！", 300);
    return;
  }
  // The login window's user; its id is what the card is written to.
  const WebUser& user = m_login.logged_in_user();
  bool bound = false;
  {
    // The write waits on the network with the windows served.
    const DbHandle db = m_services.databases.shop_db;
    PleaseWait wait(m_services.please_wait, m_services.databases);
    wait.run_serving_windows([&] { bound = bind_web_user_card(db, user.id, card); });
  }
  // A failed write keeps the window open with the typed card, so the user can try again.
  if (!bound) {
    m_services.toast.show("绑定失败，请重试！", 300);
    return;
  }
  m_services.toast.show("绑定成功！", 300);
  // The order gets the card and name, then the id, only after the write succeeded; next_step_done
  // runs before the dialog closes.
  m_login.web_user_order().set_web_user(QString::fromStdString(card),
                                        QString::fromStdString(user.name));
  m_login.web_user_order().set_web_user_id(QString::fromStdString(user.id));
  m_login.next_step_done();
  accept();
}

}  // namespace kasvel
