#pragma once
// The about window: versions, the shop's logo, what the system is, the
// maker's contact data and the account for the phone app.

#include <QDialog>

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
};

}  // namespace kasvel
