#pragma once
// The till's hot keys, in a small skinned window that stays open beside
// the till. It draws its own title strip and close button, as the skinned
// windows of the till do, so it can be closed and moved on any desktop.

#include <QDialog>
#include <QPoint>

namespace kasvel {

class ShortcutHelpWindow : public QDialog {
  Q_OBJECT

 public:
  explicit ShortcutHelpWindow(QWidget* parent = nullptr);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QPoint m_grab;  // where the title strip was taken, for moving the window
};

}  // namespace kasvel
