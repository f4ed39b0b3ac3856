#pragma once
// Every employee account in a list, for the administrator; a double click
// opens one in StaffEditWindow. After a save or a deletion the list is read
// again on a worker thread, and the window goes on meanwhile. Passwords are
// not listed: the "密码" column stays empty.

#include "staff_accounts.h"

#include <QDialog>

#include <vector>

class QThread;
class QTreeWidget;

namespace kasvel {

struct Services;

class StaffListWindow : public QDialog {
  Q_OBJECT

 public:
  explicit StaffListWindow(Services& services, QWidget* parent = nullptr);

  // Empties the list and fills it from the database (window thread).
  void reload_staff_list();
  // The same on a worker thread: the list is emptied now and filled when
  // the rows have been read. The worker never touches the window; its rows
  // are handed over on the window thread, and dropped when the window has
  // gone meanwhile. Returns the worker, for whoever must wait for it.
  QThread* reload_staff_list_in_background();
  // The list's double click: the selected employee in StaffEditWindow.
  void open_staff_editor();

 signals:
  // The list has been filled again by the worker.
  void staff_list_reloaded();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void show_staff(const StaffRows& rows);

  Services& m_services;
  QTreeWidget* m_list = nullptr;
  // The employees of the list's lines, in the same order.
  std::vector<StaffMember> m_staff;
};

}  // namespace kasvel
