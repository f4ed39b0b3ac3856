#include "new_member_window.h"

#include "first_read.h"
#include "look_up_failure.h"
#include "member_class_window.h"
#include "member_rules.h"
#include "members.h"
#include "qt_text.h"
#include "reentry_guard.h"
#include "services.h"
#include "shop_settings.h"
#include "text_box.h"
#include "till_widgets.h"
#include "window_parts.h"
#include "window_read.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace kasvel {
namespace {

constexpr const char* kNewMemberStyle = R"(
QDialog { background: #f4f7fb; }
QLineEdit, QComboBox { font-size: 18px; }
QLabel, QPushButton { font-size: 17px; }
#图形按钮2 { background: #2f7d32; color: white; font-weight: bold; }
)";

}  // namespace

NewMemberWindow::NewMemberWindow(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services) {
  setObjectName("NewMemberWindow");
  setFixedSize(843, 340);
  setStyleSheet(kNewMemberStyle);
  create_controls();
  connect_controls();
  set_shop_title(*this, m_services.settings(), "注册新会员");
  m_card->setFocus();
  read_once_shown(*this, [this] { load_registration_classes(); });
}

void NewMemberWindow::create_controls() {
  // Left column: card, class, name, phone; right column: balance, points,
  // ID-card number, address.
  make_till_label({}, "会员卡号：", this, {20, 20, 100, 40});
  m_card = make_till_box("编辑框1", this, {120, 20, 230, 40});
  m_generate_card = make_till_button("图形按钮6", "生成卡号", this, {356, 20, 100, 40});

  make_till_label({}, "会员分类：", this, {20, 76, 100, 40});
  // The class is chosen from the list only: the box holds no typed text for
  // a click to select.
  m_class = new QComboBox(this);
  m_class->setObjectName("组合框1");
  m_class->setGeometry(120, 76, 170, 40);
  m_discount = make_till_box("编辑框8", this, {296, 76, 80, 40});
  m_discount->setEnabled(false);
  m_add_class.plain = make_till_button("按钮2", "新增", this, {382, 76, 74, 40});
  m_add_class.picture = make_till_button("图形按钮3", "新增分类", this, {382, 76, 74, 40});

  make_till_label({}, "会员姓名：", this, {20, 132, 100, 40});
  m_name = make_till_box("编辑框2", this, {120, 132, 336, 40});
  make_till_label({}, "会员电话：", this, {20, 188, 100, 40});
  m_phone = make_till_box("编辑框3", this, {120, 188, 336, 40});

  make_till_label({}, "余    额：", this, {480, 20, 100, 40});
  TextBox* balance = make_till_box("编辑框4", this, {580, 20, 240, 40});
  make_till_label({}, "积    分：", this, {480, 76, 100, 40});
  TextBox* points = make_till_box("编辑框5", this, {580, 76, 240, 40});
  // A new member always starts with nothing on the card.
  for (TextBox* b : {balance, points}) {
    b->set_text("0");
    b->setEnabled(false);
  }
  make_till_label({}, "身 份 证：", this, {480, 132, 100, 40});
  m_id_number = make_till_box("编辑框6", this, {580, 132, 240, 40});
  make_till_label({}, "联系地址：", this, {480, 188, 100, 40});
  m_address = make_till_box("编辑框7", this, {580, 188, 240, 40});

  // The plain buttons lie beneath the picture buttons the cashier presses.
  m_register.plain = make_till_button("按钮4", "确认", this, {480, 260, 160, 56});
  m_register.picture = make_till_button("图形按钮2", "注册会员", this, {480, 260, 160, 56});
  m_cancel.plain = make_till_button("按钮1", "取消", this, {660, 260, 160, 56});
  m_cancel.picture = make_till_button("图形按钮1", "取消", this, {660, 260, 160, 56});
  // Reloads the class list; the cashier never reaches it.
  m_reload_classes = make_till_button("按钮3", "刷新", this, {-300, 260, 80, 40});
  m_reload_classes->setEnabled(false);
}

void NewMemberWindow::connect_controls() {
  connect(m_generate_card, &QPushButton::clicked, this, [this] { generate_card_number(); });
  connect_clicks(this, m_add_class, [this] { open_member_classes(); });
  connect_clicks(this, m_register, [this] { register_member(); });
  connect_clicks(this, m_cancel, [this] { reject(); });
  connect(m_reload_classes, &QPushButton::clicked, this, [this] { load_registration_classes(); });
  connect(m_class, &QComboBox::currentTextChanged, this, [this] { show_registration_discount(); });
  // The boxes the cashier types into; a click selects the whole text.
  for (TextBox* b : {m_card, m_name, m_phone, m_id_number, m_address}) b->installEventFilter(this);
}

bool NewMemberWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) edit->selectAll();
  }
  return QDialog::eventFilter(watched, event);
}

void NewMemberWindow::keyPressEvent(QKeyEvent* event) {
  // A character typed while no box has the focus (a scanner's first digit)
  // belongs in the card box: the focus moves there and the character is typed
  // there too, or the card would be stored without it. A key the card box
  // itself passed up is not sent back to it.
  if (!event->text().isEmpty() && event->text().at(0).isPrint() && focusWidget() != m_card) {
    m_card->setFocus();
    QCoreApplication::sendEvent(m_card, event);
    return;
  }
  QDialog::keyPressEvent(event);
}

void NewMemberWindow::load_registration_classes() {
  const DbHandle db = m_services.databases.store_db;
  const auto classes = read_waiting(m_services, [&db] { return all_member_classes(db); });
  if (!classes) {
    // The list and the class chosen stay as they were.
    tell_look_up_failure(m_services.messages, "会员分类", db);
    return;
  }
  {
    // Filled without signals: the discount is shown once, for the class
    // selected at the end.
    const QSignalBlocker quiet(m_class);
    m_class->clear();
    // Each name keeps its class's factor, so a choice needs no look-up.
    for (const MemberClass& c : classes_as_named(*classes))
      m_class->addItem(qs(c.name), qs(c.factor));
    m_class->setCurrentIndex(m_class->count() > 0 ? 0 : -1);
  }
  show_registration_discount();
}

void NewMemberWindow::show_registration_discount() {
  const QVariant factor = m_class->currentData();
  if (factor.isValid()) m_discount->set_text(discount_text(factor.toString().toStdString()));
}

void NewMemberWindow::generate_card_number() {
  m_card->set_text(generated_card_number(m_services.settings().card_number_prefix()));
}

void NewMemberWindow::register_member() {
  const ReentryGuard hold(m_busy);
  if (!hold) return;
  NewMember member;
  member.card = m_card->text_utf8();
  if (member.card.empty()) {
    m_services.toast.show("卡号不得为空！！！");
    return;
  }
  member.member_class = m_class->currentText().toStdString();
  member.name = m_name->text_utf8();
  member.phone = m_phone->text_utf8();
  member.id_number = m_id_number->text_utf8();
  member.address = m_address->text_utf8();
  bool added = false;
  {
    const DbHandle db = m_services.databases.store_db;
    PleaseWait wait(m_services.please_wait, m_services.databases);
    wait.run_serving_windows([&] { added = insert_member(db, member); });
  }
  if (!added) {
    // The window keeps every value, so a second press tries again.
    m_services.toast.show("添加失败！");
    return;
  }
  m_services.toast.show("恭喜！添加成功！");
  accept();
}

void NewMemberWindow::open_member_classes() {
  MemberClassWindow classes(m_services, this);
  connect(&classes, &MemberClassWindow::class_added, this,
          &NewMemberWindow::load_registration_classes);
  m_services.opener.open_modal(classes);
}

}  // namespace kasvel
