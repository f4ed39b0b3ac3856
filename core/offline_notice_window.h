#pragma once

#include <QPointer>
#include <QWidget>

namespace kasvel {

// Shown over the till while the computer is offline after login. It never
// keeps the keyboard: the window that had it (the till) goes on getting
// every key, so that the first scan once the network is back reaches the
// till, and the till has the keyboard still when the notice goes.
class OfflineNoticeWindow : public QWidget {
 public:
  explicit OfflineNoticeWindow(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // The window that had the keyboard when the notice came up.
  QPointer<QWidget> m_keyboard_owner;
};

}  // namespace kasvel
