#pragma once
// What the four sales windows (today, a chosen day, totals, a date range)
// have in common: the sales list "超级列表框1", one row per order; the order
// count "编辑框1" and amount "编辑框2" at the top; the six payment-kind totals
// below the list; the pop-up menu that copies an order number; the export.
// Each window adds its own query on top.

#include "list_export.h"
#include "sales_reports.h"
#include "services.h"

#include <QDialog>
#include <QRect>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QTableView;

namespace kasvel {

class TextTableModel;

// How one sales window differs in the common part.
struct SalesListLook {
  const char* class_name;
  int height;                     // all are 800 wide
  const char* title;              // after the shop's name
  const char* count_caption;      // beside "编辑框1"
  const char* amount_caption;     // beside "编辑框2"
  const char* menu_name;          // the list's pop-up menu
  const char* copy_item;          // its item that copies the order number
  const char* other_value;        // the value label of the other kinds
  const char* other_caption;      // and its caption label
  bool id_number_column = false;  // the hidden fifth column "sfxx"
};

class SalesListWindow : public QDialog {
 public:
  SalesListWindow(Services& services, const SalesListLook& look, QWidget* parent);

  // Shows a list in the list, the two boxes and the six value labels:
  // "N 单", the amount followed by " 元" (" 元" alone without orders), each
  // total followed by " 元".
  void show_sales(SalesList list);
  // Puts the text of column 0 of the chosen row on the clipboard.
  void copy_selected_order() const;

  // What the window shows: the listed orders (a sales list's columns), and
  // the count and amount as made for the two boxes, which only show them.
  std::shared_ptr<const TextTable> shown_orders() const;
  std::string order_count_text() const;
  std::string amount_text() const;

 protected:
  // Reads a list apart (read_apart: on a thread and a connection of its
  // own, the windows served meanwhile, the notice counting the lines read)
  // and shows it. `read` runs on that thread: it takes what it needs by
  // value and counts the lines it goes through into `lines_read`. A read
  // the database did not answer is told, and the list, the boxes and the
  // labels stay as they were: no "0 单" made from nothing.
  using SalesRead = std::function<std::optional<SalesList>(
      const DbHandle& db, std::atomic<std::size_t>& lines_read)>;
  void list_sales(const SalesRead& read);
  // Exports the four shown columns under their titles.
  void export_sales(ExportNotice notice);
  // The export command: "按钮2" "导出到excel" with the picture button
  // "图形按钮2" over it at `place`, both running export_sales.
  void add_export_buttons(const QRect& place, ExportNotice notice);
  QMenu* list_menu() const { return m_menu; }
  // Where each window puts its own controls: the band between the totals
  // and the bottom edge.
  static constexpr int kOwnControlsTop = 478;

  Services& m_services;

 private:
  void create_common_controls(const SalesListLook& look);

  TextTableModel* m_model = nullptr;
  QTableView* m_list = nullptr;
  QLineEdit* m_count = nullptr;
  QLineEdit* m_amount = nullptr;
  std::string m_count_text;   // "3 单"; "" before the first list
  std::string m_amount_text;  // "55.5 元", " 元" without orders
  std::vector<QLabel*> m_totals;  // by PaymentKind
  QMenu* m_menu = nullptr;
};

}  // namespace kasvel
