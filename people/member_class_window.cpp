/*
 * Lets the user add a member class (a name and a discount factor) in the left half, or change the
 * factor of a listed class in the right half. The class list is read once the window is on screen,
 * on 刷新, and after each successful change. Each list item carries its row id and factor, so
 * choosing a class fills the boxes without a read and sets m_chosen_class_id, the key every change
 * sends. Add and change are guarded by m_busy, check the factor with factor_accepted, and run
 * their write behind a please-wait notice. A successful add emits class_added and closes the
 * dialog.
 */
#include "member_class_window.h"

#include "first_read.h"
#include "look_up_failure.h"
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
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace kasvel {
namespace {

// Each item of the class list keeps its class's row id and factor, so a
// choice needs no look-up.
constexpr int kIdRole = Qt::UserRole;
// The id needs no setItemData call: addItem stores its data argument under Qt::UserRole, which is
// kIdRole.
constexpr int kFactorRole = Qt::UserRole + 1;

constexpr const char* kStyle = R"(
QDialog { background: #f4f7fb; }
QLineEdit, QComboBox { font-size: 18px; }
QLabel, QPushButton { font-size: 17px; }
#透明标签3, #透明标签6 { font-size: 14px; color: #555555; }
#标签1 { background: #b8c2cc; }
)";

}  // namespace

MemberClassWindow::MemberClassWindow(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services) {
  setObjectName("MemberClassWindow");
  // The size is fixed because every control below is placed at an absolute rectangle inside 805 by
  // 264.
  setFixedSize(805, 264);
  setStyleSheet(kStyle);
  create_controls();
  connect_controls();
  set_shop_title(*this, m_services.settings(), "会员分类新增、修改");
  // The first read waits until the window is shown, so a slow database does not hold up its
  // opening.
  read_once_shown(*this, [this] { load_member_class_list(); });
}

void MemberClassWindow::create_controls() {
  // Left half: a new class.
  make_till_label({}, "会员分类：", this, {20, 20, 100, 40});
  m_new_name = make_till_box("编辑框1", this, {120, 20, 250, 40});
  make_till_label({}, "会员折扣：", this, {20, 72, 100, 40});
  m_new_factor = make_till_box("编辑框2", this, {120, 72, 250, 40});
  // Both buttons of the pair share one rectangle; connect_controls wires the pair to a single
  // action.
  m_add.plain = make_till_button("按钮1", "新增", this, {120, 124, 250, 44});
  m_add.picture = make_till_button("图形按钮1", "新增分类", this, {120, 124, 250, 44});
  QLabel* help = make_till_label("透明标签3", "折扣说明： \r\n打折：【8折格式：0.8】\r\n不打折：【请直接输入1即可】",
                                 this, {20, 176, 350, 80});
  help->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // A two-pixel-wide label, coloured by #标签1 in kStyle, draws the line between the two halves.
  QLabel* line = make_till_label("标签1", {}, this, {400, 16, 2, 232});
  line->setFrameShape(QFrame::NoFrame);

  // Right half: change a class.
  make_till_label({}, "会员分类：", this, {430, 20, 100, 40});
  m_classes = new QComboBox(this);
  m_classes->setObjectName("组合框1");
  m_classes->setGeometry(530, 20, 250, 40);
  make_till_label({}, "会员折扣：", this, {430, 72, 100, 40});
  m_chosen_factor = make_till_box("编辑框3", this, {530, 72, 250, 40});
  m_reload.plain = make_till_button("按钮3", "刷新", this, {530, 124, 120, 44});
  m_reload.picture = make_till_button("图形按钮2", "刷新", this, {530, 124, 120, 44});
  m_change.plain = make_till_button("按钮2", "修改", this, {660, 124, 120, 44});
  m_change.picture = make_till_button("图形按钮3", "修改", this, {660, 124, 120, 44});
  QLabel* change_help = make_till_label(
      "透明标签6", "修改说明： \r\n先选择分类再输入折扣\r\n点击修改按钮即可修改", this,
      {430, 176, 350, 80});
  change_help->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Shows the row id of the chosen class, which m_chosen_class_id keeps.
  m_chosen_id = make_till_box("编辑框4", this, {430, 230, 80, 20});
  m_chosen_id->hide();
}

void MemberClassWindow::connect_controls() {
  connect_clicks(this, m_add, [this] { add_member_class(); });
  connect_clicks(this, m_reload, [this] { load_member_class_list(); });
  connect_clicks(this, m_change, [this] { change_member_class(); });
  // activated is emitted only for a choice the user makes, not for setCurrentIndex, so
  // load_member_class_list calls show_selected_member_class itself.
  connect(m_classes, &QComboBox::activated, this, [this] { show_selected_member_class(); });
}

void MemberClassWindow::load_member_class_list() {
  const DbHandle db = m_services.databases.store_db;
  const auto classes = read_waiting(m_services, [&db] { return all_member_classes(db); });
  if (!classes) {
    // The list and the class chosen stay as they were.
    tell_look_up_failure(m_services.messages, "会员分类", db);
    return;
  }
  m_classes->clear();
  for (const MemberClass& c : classes_as_named(*classes)) {
    m_classes->addItem(qs(c.name), qs(c.id));
    m_classes->setItemData(m_classes->count() - 1, qs(c.factor), kFactorRole);
  }
  // With index -1 the current text is empty, so the call below returns at once and the boxes keep
  // their last values.
  m_classes->setCurrentIndex(-1);
  show_selected_member_class();
}

void MemberClassWindow::show_selected_member_class() {
  if (m_classes->currentText().isEmpty()) return;
  m_chosen_class_id = m_classes->currentData(kIdRole).toString().toStdString();
  m_chosen_id->set_text(m_chosen_class_id);
  m_chosen_factor->set_text(m_classes->currentData(kFactorRole).toString());
}

bool MemberClassWindow::factor_accepted(TextBox* factor_box) {
  // The till multiplies prices by the factor: "abc" would read as 0 and
  // sell everything free to the class.
  if (member_class_factor_valid(factor_box->text_utf8())) return true;
  m_services.toast.show("会员折扣必须是大于0的数字，如：0.8");
  factor_box->setFocus();
  factor_box->selectAll();
  return false;
}

void MemberClassWindow::add_member_class() {
  // The please-wait notice keeps serving window events, so a second click could arrive while the
  // first still runs; the guard makes it return at once.
  const ReentryGuard hold(m_busy);
  if (!hold) return;
  const std::string name = m_new_name->text_utf8();
  const std::string factor = m_new_factor->text_utf8();
  // Blank fields are rejected first, with their own message, before the factor's content is
  // checked.
  if (name.empty() || factor.empty()) {
    m_services.toast.show("请填写完整，不得为空！");
    return;
  }
  if (!factor_accepted(m_new_factor)) return;
  bool added = false;
  {
    const DbHandle db = m_services.databases.store_db;
    // The block ends the please-wait notice before any toast is shown.
    PleaseWait wait(m_services.please_wait, m_services.databases);
    wait.run_serving_windows([&] { added = kasvel::add_member_class(db, name, factor); });
  }
  if (!added) {
    m_services.toast.show("添加失败！");
    return;
  }
  m_services.toast.show("恭喜！添加成功！");
  m_new_name->set_text(QString());
  m_new_factor->set_text(QString());
  // The signal is emitted before accept() closes the dialog, so receivers can react while the
  // window is still open.
  emit class_added();
  accept();
}

void MemberClassWindow::change_member_class() {
  const ReentryGuard hold(m_busy);
  if (!hold) return;
  // The name comes from the combo box text, and the id comes from m_chosen_class_id, which was set
  // by the last choice.
  const std::string name = m_classes->currentText().toStdString();
  if (name.empty()) {
    m_services.toast.show("请选择一个用户组！");
    return;
  }
  const std::string factor = m_chosen_factor->text_utf8();
  if (factor.empty()) {
    m_services.toast.show("必须输入一个折扣才可以修改，如：0.8");
    return;
  }
  if (!factor_accepted(m_chosen_factor)) return;
  // No class found since the window opened, or one deleted meanwhile: the
  // change matched nothing and is not reported as done.
  RowChange changed = RowChange::Failed;
  {
    const DbHandle db = m_services.databases.store_db;
    // The id is copied before the write, so the value sent is the one that was checked here.
    const std::string id = m_chosen_class_id;
    PleaseWait wait(m_services.please_wait, m_services.databases);
    wait.run_serving_windows([&] { changed = kasvel::change_member_class(db, id, name, factor); });
  }
  if (changed != RowChange::Done) {
    m_services.toast.show("修改失败！");
    return;
  }
  m_services.toast.show("修改成功！");
  // The reload leaves no class chosen, so the next change needs a fresh choice from the list.
  load_member_class_list();
}

}  // namespace kasvel
