/*
 * A dialog that registers a new web-shop user from four boxes: account, password, e-mail and card.
 * Editing the account refills the e-mail box. Register checks that no box is empty and asks for
 * confirmation. It then turns the password into the shop's digest and writes the user on shop_db
 * while the please-wait notice serves the windows. On success the card, name and new id go to the
 * order and the consignee window opens; this dialog closes only if that window reported its part
 * done through next_step_done. On failure or an unknown result the order's submit button is
 * hidden.
 */
#include "web_register_window.h"

#include "please_wait.h"
#include "services.h"
#include "web_user_window_setup.h"
#include "text_box.h"
#include "till_widgets.h"
#include "web_users.h"
#include "online_window_names.h"
#include "window_parts.h"

#include <QPushButton>
#include <QRegularExpressionValidator>

namespace kasvel {
namespace {

// What the web shop accepts in a password typed here: digits, Latin letters
// and [ \ ] ^ _ `. Editing keys (Backspace, Delete) work as in any box.
constexpr const char* kPasswordCharacters = "[0-9A-Za-z\\[\\\\\\]^_`]*";

}  // namespace

WebRegisterWindow::WebRegisterWindow(Services& services, WebUserOrder& order)
    : QDialog(nullptr), m_services(services), m_order(order) {
  begin_web_user_window(*this, services, "WebRegisterWindow", {375, 223});
  set_shop_title(*this, services.settings(), "跨境注册窗口");

  const int label_x = 20, box_x = 110, box_width = 240, height = 30;
  make_till_label("标签1", "会员帐号：", this, {label_x, 16, 88, height});
  m_account = make_till_box("编辑框1", this, {box_x, 16, box_width, height});
  make_till_label("标签2", "会员密码：", this, {label_x, 56, 88, height});
  m_password = make_till_box("编辑框2", this, {box_x, 56, box_width - 40, height});
  m_password->setEchoMode(QLineEdit::Password);
  // The validator must match the whole text, so "ab_9" is accepted and typing '-' into "ab" is
  // refused.
  m_password->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QString::fromLatin1(kPasswordCharacters)), m_password));
  auto* clear = new QPushButton("清", this);
  clear->setObjectName("超级按钮1");
  // The password box is 40 narrower than the others. Its row runs from 110 to 310, and the button
  // sits at 316 to 350.
  clear->setGeometry(box_x + box_width - 34, 56, 34, height);
  // Clicking it never takes focus from the boxes; the lambda puts focus into the password box
  // itself.
  clear->setFocusPolicy(Qt::NoFocus);
  make_till_label("标签3", "帐号邮箱：", this, {label_x, 96, 88, height});
  m_email = make_till_box("编辑框3", this, {box_x, 96, box_width, height});
  make_till_label("标签4", "会员卡号：", this, {label_x, 136, 88, height});
  m_card = make_till_box("编辑框6", this, {box_x, 136, box_width, height});
  auto* submit = new QPushButton("注册", this);
  submit->setObjectName("图形按钮1");
  submit->setGeometry(box_x, 178, box_width, 36);
  submit->setDefault(true);

  // Every edit of the account text rewrites the e-mail box, so an address typed by hand is
  // replaced once the account changes again.
  connect(m_account, &TextBox::changed, this, &WebRegisterWindow::prefill_web_registration);
  connect(clear, &QPushButton::clicked, this, [this] {
    m_password->set_text("");
    m_password->setFocus();
  });
  connect(submit, &QPushButton::clicked, this, [this] { register_web_user(); });
  m_account->setFocus();
}

void WebRegisterWindow::prefill_web_registration(const QString& account) {
  // No account, no address: "@domain" alone would pass the check for empty
  // boxes.
  m_email->set_text(account.isEmpty() ? QString()
                                      : account + "@" +
                                            QString::fromStdString(
                                                m_services.settings().web_user_mail_domain()));
}

void WebRegisterWindow::register_web_user() {
  NewWebUser user{m_account->text_utf8(), "", m_email->text_utf8(), m_card->text_utf8()};
  const std::string password = m_password->text_utf8();
  // The password is checked on its own because NewWebUser holds only the digest, which is still
  // empty here.
  if (user.name.empty() || password.empty() || user.email.empty() || user.card.empty()) {
    m_services.toast.show("全部为必填项，不得为空！", 300);
    return;
  }
  // Any answer other than yes leaves without writing anything.
  if (m_services.messages.ask("确定注册 " + user.name + " 这个帐号吗？", kNoticeTitle,
                              Buttons::YesNo, Icon::Question) !=
      answer::kYes)
    return;
  const auto digest = web_shop_password_digest(password);
  // Without a digest no write is attempted.
  if (!digest) {
    m_services.toast.show("注册失败！", 300);
    return;
  }
  user.password_digest = *digest;
  WebUserAdded added;
  {
    // The write waits on the network with the windows served.
    const DbHandle db = m_services.databases.shop_db;
    // The scope ends the please-wait notice before any toast or window follows.
    PleaseWait wait(m_services.please_wait, m_services.databases);
    wait.run_serving_windows([&] { added = add_web_user(db, user); });
  }
  // Unknown means the link dropped during the write, so the account may or may not exist. It gets
  // the longer toast (700 against 300).
  if (added.result != ShopWrite::Stored) {
    m_services.toast.show(added.result == ShopWrite::Unknown
                              ? "注册结果未知：与网店数据库的连接已断开，请稍后登录该帐号查看"
                              : "注册失败！",
                          added.result == ShopWrite::Unknown ? 700 : 300);
    // Hidden on both failed and unknown results; only the success path below hands a buyer to the
    // order.
    m_order.hide_order_submit();
    return;
  }
  m_order.set_web_user(QString::fromStdString(user.card), QString::fromStdString(user.name));
  m_order.set_web_user_id(QString::fromStdString(added.user_id));
  m_services.speech.speak_text("你好，请出示身份证！");
  m_services.toast.show("你好，请出示身份证！", 300);
  // Cleared before the consignee window opens; that window sets it through next_step_done, and it
  // is read once open returns.
  m_step_done = false;
  m_services.windows.open(online_names::kRegisterConsigneeWindow, this);
  if (m_step_done) accept();
}

}  // namespace kasvel
