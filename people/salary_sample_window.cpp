#include "salary_sample_window.h"

#include "services.h"
#include "staff_performance_window.h"
#include "till_widgets.h"

#include <QLabel>
#include <QMouseEvent>

namespace kasvel {

SalarySampleWindow::SalarySampleWindow(Services& services, QWidget* parent) : QDialog(parent) {
  setObjectName("SalarySampleWindow");
  setFixedSize(786, 339);
  // The picture is the salary window itself, filled with the example, so
  // that it always shows the window as the administrator knows it.
  StaffPerformanceWindow example(services, StaffPerformanceWindow::Content::Example);
  auto* picture = new QLabel(this);
  picture->setGeometry(rect());
  picture->setPixmap(example.grab().scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  QLabel* strip = make_till_label("标签1", {}, this, {0, 0, 312, 24});
  strip->setStyleSheet("background: #f4f7fb;");
  QLabel* hint = make_till_label("透明标签1", "点击窗口任意一处退出", this, {0, 2, 312, 22});
  hint->setAlignment(Qt::AlignCenter);
  hint->setStyleSheet("color: #c62828; font-size: 15px; font-weight: bold;");
  setWindowTitle("工资单示例");
}

void SalarySampleWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) accept();
  QDialog::mouseReleaseEvent(event);
}

}  // namespace kasvel
