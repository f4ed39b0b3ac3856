#pragma once
// The administrator's view of the member account log: every recharge and
// every points change, one row each, in the order they were written. The
// list is filled once the window is on screen, read apart from the window
// thread.

#include <QDialog>

class QTreeWidget;

namespace kasvel {

struct Services;

class RechargeRecordsWindow : public QDialog {
  Q_OBJECT

 public:
  explicit RechargeRecordsWindow(Services& services, QWidget* parent = nullptr);

  // Fills the list from the log; a read that fails is told and leaves the
  // list as it was.
  void load_recharge_records();

 private:
  Services& m_services;
  QTreeWidget* m_list = nullptr;
};

}  // namespace kasvel
