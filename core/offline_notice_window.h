#pragma once

#include <QWidget>

namespace kasvel {

// Shown over the till while the computer is offline after login.
class OfflineNoticeWindow : public QWidget {
 public:
  explicit OfflineNoticeWindow(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace kasvel
