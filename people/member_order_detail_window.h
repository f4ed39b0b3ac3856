#pragma once
// The lines of one order of a member's purchase history, with the order's
// amount (unit price times quantity, summed) and item count.

#include <QDialog>

#include <string>

class QTreeWidget;

namespace kasvel {

struct Services;
class TextBox;

class MemberOrderDetailWindow : public QDialog {
 public:
  MemberOrderDetailWindow(Services& services, std::string order, QWidget* parent = nullptr);

  // Fills the list and the two sums from the order's sales rows (the
  // window's first read, once it is on screen); a read that fails is told
  // and leaves them as they were.
  void load_order_lines();

 private:
  Services& m_services;
  std::string m_order;
  QTreeWidget* m_list = nullptr;
  TextBox* m_amount = nullptr;  // "编辑框1"
  TextBox* m_count = nullptr;   // "编辑框2"
};

}  // namespace kasvel
