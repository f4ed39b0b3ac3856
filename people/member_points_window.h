#pragma once
// A small panel over the member service window that adds points to the
// member shown there or deducts points from them (points exchanged for
// goods, say). The change goes through the member account routine: the
// points stored now plus or minus the value, with its log row in the same
// transaction; the service window then shows the new count and a points
// ticket is printed. A successful change closes the panel.

#include "member_rules.h"

#include <QDialog>

namespace kasvel {

struct Services;
class MemberOnShow;
class TextBox;

class MemberPointsWindow : public QDialog {
  Q_OBJECT

 public:
  MemberPointsWindow(Services& services, MemberOnShow& shown, QWidget* parent = nullptr);

  // "增加" and "扣除".
  void adjust_member_points(PointsKind kind);
  void print_points_ticket(PointsKind kind);

  // Not while a change is being stored, its toast included.
  void done(int result) override;

 private:
  void create_controls();
  // True when the change was stored.
  bool store_points_change(PointsKind kind);

  Services& m_services;
  MemberOnShow& m_shown;
  TextBox* m_value = nullptr;
  bool m_busy = false;
};

}  // namespace kasvel
