#pragma once
// Parcel tracking: the cashier types a waybill number, the window asks the
// tracking service (the shop's "Parcel tracking address") for its courier
// and then its steps, and lists each step with its time. Nothing is stored.
// The two requests run on the window thread; the window waits for both.

#include "close_blocker.h"
#include "till_widgets.h"

class QComboBox;
class QTreeWidget;

namespace kasvel {

struct Services;

class ParcelTrackingWindow : public BusyDialog {
  Q_OBJECT

 public:
  explicit ParcelTrackingWindow(Services& services, QWidget* parent = nullptr);

  // The checked query of "图形按钮1" and "按钮2": an empty number is refused
  // with a message and sends nothing.
  void checked_query();
  // Queries the number in "组合框1", adds it to the combo's list and shows
  // the steps of the answer, or an empty list and why.
  void track_parcel();

 private:
  void create_controls();
  void connect_controls();

  Services& m_services;
  QComboBox* m_number = nullptr;
  QTreeWidget* m_steps = nullptr;
  ButtonPair m_checked_query;                // "按钮2" and "图形按钮1"
  QPushButton* m_unchecked_query = nullptr;  // "按钮1"
};

}  // namespace kasvel
