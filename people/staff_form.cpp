#include "staff_form.h"

#include "qt_text.h"
#include "staff_rules.h"
#include "text_box.h"
#include "till_widgets.h"

#include <QLabel>
#include <QRadioButton>

#include <span>

namespace kasvel {
namespace {

// Box number → the employee's value it holds (the password is handled
// apart).
struct FormBox {
  int number;
  std::string StaffMember::*member;
};
// The boxes the user types into: a save reads them.
constexpr FormBox kTypedBoxes[] = {
    {1, &StaffMember::job_number}, {2, &StaffMember::name},
    {4, &StaffMember::id_card},    {5, &StaffMember::address},
    {6, &StaffMember::rights},     {7, &StaffMember::position},
    {8, &StaffMember::hire_date},  {9, &StaffMember::salary},
};
// The boxes that only show what the form holds: a save never reads them,
// though the Tab key can reach them beyond the window's edge.
constexpr FormBox kShownBoxes[] = {
    {10, &StaffMember::month_sales}, {11, &StaffMember::month_items},
    {12, &StaffMember::month_days},  {13, &StaffMember::total_sales},
    {14, &StaffMember::total_days},  {15, &StaffMember::sex},
};

bool all_filled(const StaffMember& staff, std::span<const FormBox> boxes) {
  for (const FormBox& b : boxes)
    if ((staff.*b.member).empty()) return false;
  return true;
}

constexpr const char* kMale = "男";
constexpr const char* kFemale = "女";

constexpr int kRowStep = 44;
constexpr int kRowHeight = 34;
// The month and total values are typed nowhere: their boxes lie beyond the
// right edge of the 612 pixel wide windows.
constexpr int kHiddenColumnX = 824;

}  // namespace

StaffForm::StaffForm(QWidget* window, int top) {
  auto make_box = [&](int n, const char* label, int x, int y, int label_width) {
    make_till_label({}, QString::fromUtf8(label), window, {x, y, label_width, kRowHeight});
    const QString name = QStringLiteral("编辑框%1").arg(n);
    m_boxes.at(static_cast<std::size_t>(n - 1)) =
        make_till_box(name, window, {x + label_width, y, 196, kRowHeight});
  };
  auto row = [&](int r) { return top + r * kRowStep; };

  // Left column.
  make_box(1, "员工工号：", 14, row(0), 96);
  make_box(2, "员工姓名：", 14, row(1), 96);
  make_box(3, "登陆密码：", 14, row(2), 96);
  box(3)->setEchoMode(QLineEdit::Password);
  make_till_label({}, "性    别：", window, {14, row(3), 96, kRowHeight});
  auto* male = new QRadioButton(kMale, window);
  male->setObjectName("单选框1");
  male->setGeometry(110, row(3), 80, kRowHeight);
  auto* female = new QRadioButton(kFemale, window);
  female->setObjectName("单选框2");
  female->setGeometry(200, row(3), 80, kRowHeight);
  m_sexes = {{{male, kMale}, {female, kFemale}}};
  make_box(4, "身份证号：", 14, row(4), 96);

  // Right column.
  make_box(5, "住    址：", 312, row(0), 96);
  make_box(6, "权    限：", 312, row(1), 96);
  make_box(7, "职    务：", 312, row(2), 96);
  make_box(8, "入职时间：", 312, row(3), 96);
  make_box(9, "工    资：", 312, row(4), 96);

  make_box(10, "本月销售金额：", kHiddenColumnX, row(0), 130);
  make_box(11, "本月销售件数：", kHiddenColumnX, row(1), 130);
  make_box(12, "本月工作天数：", kHiddenColumnX, row(2), 130);
  make_box(13, "累积销售金额：", kHiddenColumnX, row(3), 130);
  make_box(14, "累积在职天数：", kHiddenColumnX, row(4), 130);
  m_boxes[14] = make_till_box("编辑框15", window, {kHiddenColumnX, row(5), 100, kRowHeight});

  for (const auto& [button, sex] : m_sexes)
    QObject::connect(button, &QRadioButton::clicked, window, [this, sex] { choose_sex(sex); });
}

void StaffForm::choose_sex(const char* sex) {
  m_held.sex = sex;
  box(15)->set_text(sex);
}

void StaffForm::show_held_values() {
  for (const FormBox& b : kShownBoxes) box(b.number)->set_text(qs(m_held.*b.member));
  // A sex that is neither checks the second button.
  QRadioButton* checked = m_sexes[1].first;
  for (const auto& [button, sex] : m_sexes)
    if (m_held.sex == sex) checked = button;
  checked->setChecked(true);
}

StaffMember StaffForm::values() const {
  StaffMember staff;
  for (const FormBox& b : kTypedBoxes) staff.*b.member = box(b.number)->text_utf8();
  staff.rights = rights_to_store(staff.rights);
  for (const FormBox& b : kShownBoxes) staff.*b.member = m_held.*b.member;
  return staff;
}

void StaffForm::show(const StaffMember& staff) {
  m_held = staff;
  for (const FormBox& b : kTypedBoxes) box(b.number)->set_text(qs(staff.*b.member));
  box(3)->set_text(QString());
  show_held_values();
}

std::string StaffForm::password() const { return box(3)->text_utf8(); }

bool StaffForm::complete() const {
  const StaffMember staff = values();
  return !password().empty() && all_filled(staff, kTypedBoxes) && all_filled(staff, kShownBoxes);
}

}  // namespace kasvel
