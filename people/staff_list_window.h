#pragma once
// Every employee account in a list, for the administrator; a double click
// opens one in StaffEditWindow. The list is first read once the window is
// on screen; after a save or a deletion it is read again on a worker
// thread, and the window goes on meanwhile. Both read on connections of
// their own. Passwords are not listed: the "密码" column stays empty.

#include "staff_accounts.h"

#include <QDialog>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

class QThread;
class QTreeWidget;

namespace kasvel {

struct Services;

class StaffListWindow : public QDialog {
  Q_OBJECT

 public:
  explicit StaffListWindow(Services& services, QWidget* parent = nullptr);
  // A worker still reading is ended (its waits on the network stop) and
  // waited for: no thread outlives the window that started it.
  ~StaffListWindow() override;

  // Fills the list from the database, read apart from the window thread
  // while it serves its windows (read_apart); a read that fails is told and
  // leaves the list as it was.
  void reload_staff_list();
  // The same on a worker thread: the list is emptied now and filled when
  // the rows have been read, or filled again with the employees it showed
  // when the read failed, which is told. The worker never touches the
  // window; its rows are handed over on the window thread, and dropped when
  // the window has gone meanwhile. Returns the worker, for whoever must
  // wait for it.
  QThread* reload_staff_list_in_background();
  // The list's double click: the selected employee in StaffEditWindow.
  void open_staff_editor();

 signals:
  // The list has been filled again by the worker.
  void staff_list_reloaded();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void show_staff(std::vector<StaffMember> staff);

  Services& m_services;
  QTreeWidget* m_list = nullptr;
  std::vector<QPointer<QThread>> m_workers;  // started, not yet deleted
  std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
  // The employees the list shows, each line keyed by its employee's row id.
  std::vector<StaffMember> m_staff;
};

}  // namespace kasvel
