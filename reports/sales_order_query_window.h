#pragma once
// The sales lines of one barcode or one order number, open to every user:
// copy a field of a line, or print the receipt again from the lines shown.

#include "print_jobs.h"
#include "services.h"

#include <QByteArray>
#include <QDialog>

#include <optional>

class QLineEdit;
class QMenu;
class QTableView;

namespace kasvel {

class TextTableModel;

class SalesOrderQueryWindow : public QDialog {
 public:
  // `shop_picture`: the shop's QR picture as the till prints it on every
  // ticket (empty when the window was not opened from the till).
  SalesOrderQueryWindow(Services& services, QByteArray shop_picture, QWidget* parent = nullptr);

  // Lists the lines of the barcode in "编辑框1", or, when that box is
  // empty, of the order number in "编辑框2"; then empties both boxes.
  void query_sales_lines();
  // The receipt of the lines shown, headed by the chosen line.
  void reprint_sales_receipt();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void create_controls();
  std::optional<std::size_t> chosen_line() const;

  Services& m_services;
  QByteArray m_shop_picture;
  PrintUnit m_print_unit;  // "打印机1"
  TextTableModel* m_model = nullptr;
  QTableView* m_list = nullptr;
  QLineEdit* m_barcode = nullptr;
  QLineEdit* m_order = nullptr;
  QMenu* m_menu = nullptr;
};

}  // namespace kasvel
