#include "staff_form.h"

#include "qt_text.h"
#include "text_box.h"
#include "till_widgets.h"

#include <QLabel>
#include <QRadioButton>

namespace kasvel {
namespace {

// Box number → the employee's value it holds (the password and the sex box
// are handled apart).
struct FormBox {
  int number;
  std::string StaffMember::*member;
};
constexpr FormBox kFormBoxes[] = {
    {1, &StaffMember::job_number},  {2, &StaffMember::name},
    {4, &StaffMember::id_card},     {5, &StaffMember::address},
    {6, &StaffMember::rights},      {7, &StaffMember::position},
    {8, &StaffMember::hire_date},   {9, &StaffMember::salary},
    {10, &StaffMember::month_sales}, {11, &StaffMember::month_items},
    {12, &StaffMember::month_days},  {13, &StaffMember::total_sales},
    {14, &StaffMember::total_days},  {15, &StaffMember::sex},
};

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
  m_male = new QRadioButton("男", window);
  m_male->setObjectName("单选框1");
  m_male->setGeometry(110, row(3), 80, kRowHeight);
  m_female = new QRadioButton("女", window);
  m_female->setObjectName("单选框2");
  m_female->setGeometry(200, row(3), 80, kRowHeight);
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

  QObject::connect(m_male, &QRadioButton::clicked, window, [this] { write_sex("男"); });
  QObject::connect(m_female, &QRadioButton::clicked, window, [this] { write_sex("女"); });
}

void StaffForm::write_sex(const char* sex) { box(15)->set_text(sex); }

void StaffForm::show_sex() {
  if (box(15)->text() == QStringLiteral("男"))
    m_male->setChecked(true);
  else
    m_female->setChecked(true);
}

StaffMember StaffForm::values() const {
  StaffMember staff;
  for (const FormBox& b : kFormBoxes) staff.*b.member = box(b.number)->text_utf8();
  return staff;
}

void StaffForm::show(const StaffMember& staff) {
  for (const FormBox& b : kFormBoxes) box(b.number)->set_text(qs(staff.*b.member));
  box(3)->set_text(QString());
  show_sex();
}

std::string StaffForm::password() const { return box(3)->text_utf8(); }

bool StaffForm::complete() const {
  for (const TextBox* b : m_boxes)
    if (b->text().isEmpty()) return false;
  return true;
}

}  // namespace kasvel
