#pragma once
// The maker's notes on the latest version, fetched when the window opens.

#include <QDialog>

class QPlainTextEdit;

namespace kasvel {

struct Services;

class UpdateNotesWindow : public QDialog {
  Q_OBJECT

 public:
  explicit UpdateNotesWindow(Services& services, QWidget* parent = nullptr);

  void show_update_notes();

 private:
  Services& m_services;
  QPlainTextEdit* m_notes = nullptr;  // "编辑框1"
};

}  // namespace kasvel
