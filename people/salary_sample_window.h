#pragma once
// A filled-in example of the salary window (employee "admin": base salary
// 3000, attendance 100, performance -30, allowance 200, bonus 0, other
// deductions -23.34, net pay 3246.66). A click anywhere closes it.

#include <QDialog>

namespace kasvel {

struct Services;

class SalarySampleWindow : public QDialog {
  Q_OBJECT

 public:
  explicit SalarySampleWindow(Services& services, QWidget* parent = nullptr);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace kasvel
