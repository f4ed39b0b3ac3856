#pragma once
// The till's hot keys, in a small window that stays open beside the till.

#include <QDialog>

namespace kasvel {

class ShortcutHelpWindow : public QDialog {
  Q_OBJECT

 public:
  explicit ShortcutHelpWindow(QWidget* parent = nullptr);
};

}  // namespace kasvel
