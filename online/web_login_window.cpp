#include "web_login_window.h"

#include "look_up_failure.h"
#include "services.h"
#include "web_user_window_setup.h"
#include "text_box.h"
#include "till_widgets.h"
#include "online_window_names.h"
#include "window_read.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace kasvel {
namespace {

constexpr const char* kByCard = "会员卡：";
constexpr const char* kByName = "用户名：";

}  // namespace

WebLoginWindow::WebLoginWindow(Services& services, WebUserOrder& order)
    : QDialog(nullptr), m_services(services), m_order(order) {
  begin_web_user_window(*this, services, "WebLoginWindow", {386, 132});
  setWindowTitle("用户登录");

  m_mode = new QComboBox(this);
  m_mode->setObjectName("组合框1");
  m_mode->addItem(kByCard, static_cast<int>(LoginBy::Card));
  m_mode->addItem(kByName, static_cast<int>(LoginBy::Name));
  m_mode->setGeometry(16, 20, 110, 32);
  m_typed = make_till_box("编辑框1", this, {134, 20, 236, 32});
  m_user_id = make_till_label("标签1", "", this, {16, 74, 110, 36});
  // The plain button lies under the picture button, which is the one seen.
  auto* plain = new QPushButton("登录", this);
  plain->setObjectName("用户登录按钮");
  plain->setGeometry(134, 72, 236, 40);
  auto* login = new QPushButton("登录", this);
  login->setObjectName("图形按钮1");
  login->setGeometry(134, 72, 236, 40);
  login->setDefault(true);

  connect(m_mode, &QComboBox::activated, this, [this] { m_typed->setFocus(); });
  connect_clicks(this, {plain, login}, [this] { log_in_web_user(); });
  m_typed->setFocus();
}

std::optional<WebLoginWindow::LoginBy> WebLoginWindow::chosen_mode() const {
  const QVariant mode = m_mode->currentData();
  if (!mode.isValid()) return std::nullopt;
  return static_cast<LoginBy>(mode.toInt());
}

std::optional<WebUserLookup> WebLoginWindow::look_up_typed_user(LoginBy by) {
  const std::string typed = m_typed->text_utf8();
  if (typed.empty()) {
    m_services.toast.show(by == LoginBy::Name ? "请输入网站登录名！" : "请输入会员卡！", 300);
    return std::nullopt;
  }
  const DbHandle db = m_services.databases.shop_db;
  return read_waiting(m_services, [&] {
    return by == LoginBy::Name ? web_user_named(db, typed) : web_user_with_card(db, typed);
  });
}

void WebLoginWindow::log_in_web_user() {
  const std::optional<LoginBy> by = chosen_mode();
  if (!by) return;
  const std::optional<WebUserLookup> lookup = look_up_typed_user(*by);
  if (!lookup) return;
  if (!*lookup) {
    // What was typed stays for another try.
    tell_look_up_failure(m_services.messages, "网站用户", m_services.databases.shop_db);
    return;
  }
  if (!**lookup) {
    m_services.toast.show("自动登录失败！", 300);
    return;
  }
  hand_user_to_order(***lookup);
  if (!m_user.card.empty()) {
    accept();
    return;
  }
  if (*by == LoginBy::Card) {
    // A card login always finds a user holding that card; kept for a
    // shop whose comparison is looser than ours.
    m_services.toast.show("未检测到绑定的会员卡，请输入用户名后进行绑定！", 500);
    return;
  }
  m_services.toast.show("未检测到绑定的会员卡，请在弹出窗口进行绑定，否则将会自动退出登录！", 700);
  m_step_done = false;
  m_services.windows.open(online_names::kBindCardWindow, this);
  if (m_step_done) accept();
}

void WebLoginWindow::hand_user_to_order(const WebUser& user) {
  m_user = user;
  m_user_id->setText(QString::fromStdString(user.id));
  // The stored name, not the typed text: a card login typed no name at all.
  m_order.set_web_user(QString::fromStdString(user.card), QString::fromStdString(user.name));
  m_order.set_web_user_id(QString::fromStdString(user.id));
}

void WebLoginWindow::done(int result) {
  QDialog::done(result);
  if (m_closed) return;
  m_closed = true;
  // A buyer whose address could not be read is not asked for one: it may
  // be stored already.
  if (m_order.load_web_user_for_order() && !m_order.has_web_user_address())
    m_services.windows.open(online_names::kLoginConsigneeWindow, this);
}

}  // namespace kasvel
