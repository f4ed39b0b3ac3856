#pragma once
// The about window: versions, the shop's logo, what the system is, the
// maker's contact data and the account for the phone app.

#include <QDialog>

class QLabel;

namespace kasvel {

struct Services;

class AboutWindow : public QDialog {
  Q_OBJECT

 public:
  explicit AboutWindow(Services& services, QWidget* parent = nullptr);

  void fill_about_window();

 private:
  void create_controls();

  Services& m_services;
  QLabel* m_logo = nullptr;         // "图片框3"
  QLabel* m_version = nullptr;      // "透明标签2"
  QLabel* m_description = nullptr;  // "透明标签3"
  QLabel* m_account = nullptr;      // "透明标签6"
  QLabel* m_qr = nullptr;           // "图片框2"
};

}  // namespace kasvel
