#pragma once
// What a member bought: one row per order (the goods of its first line,
// the amount paid, the time and the order number) and the member's total
// spending. The orders are read on a worker thread, on a connection of its
// own, once the window is on screen, the please-wait notice up meanwhile
// (after its delay); a double click on an order opens its lines.

#include "member_sales.h"
#include "please_wait.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace kasvel {

struct Services;
class TextBox;

class MemberPurchasesWindow : public QDialog {
  Q_OBJECT

 public:
  // The orders of the member with this card (MemberServiceWindow's shown
  // card); an empty card lists nothing.
  MemberPurchasesWindow(Services& services, std::string card, QWidget* parent = nullptr);

  // Starts reading the orders on a worker thread (the window's first read,
  // once it is on screen). It hands them to the window thread, which shows
  // them unless the window has gone meanwhile; a read that failed is told
  // there instead, and what the window shows stays.
  void load_member_consumption();
  // Shows the orders read, and the total (window thread).
  void show_member_orders(std::vector<OrderHead> orders);
  // The order of the row last double-clicked, "" before the first.
  std::string chosen_order() const;
  // The double click on a row: opens the order's lines.
  void open_order(QTreeWidgetItem* item);

 signals:
  // The orders are shown, or their failed read told.
  void consumption_shown();

 private:
  void create_controls();
  // Tells why the orders could not be read (window thread).
  void tell_orders_unread(const std::string& failure);

  Services& m_services;
  std::string m_card;
  std::vector<OrderHead> m_orders;  // as shown, row by row
  std::string m_chosen_order;
  QTreeWidget* m_list = nullptr;
  TextBox* m_total = nullptr;   // "编辑框1"
  TextBox* m_count = nullptr;   // "编辑框2"
  TextBox* m_chosen = nullptr;  // "编辑框3", hidden: shows m_chosen_order
  std::unique_ptr<NoticeForRead> m_reading_notice;  // while the orders are read
};

}  // namespace kasvel
