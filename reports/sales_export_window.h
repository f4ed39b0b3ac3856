#pragma once
// Every sales line of a date range with the category and supplier of its
// goods, for export to a workbook. The lines are read and made on a thread
// and connections of their own (read_apart): a year of sales leaves the
// windows drawn and the till's connections free, and the notice counts the
// lines made.

#include "services.h"

#include <QDialog>

#include <string>

class QDateEdit;
class QTableView;

namespace kasvel {

class TextTableModel;

class SalesExportWindow : public QDialog {
 public:
  explicit SalesExportWindow(Services& services, QWidget* parent = nullptr);

  // Lists the lines from the start day to the end day, both whole.
  void load_sales_export_lines();
  // Writes what the list shows to a workbook the user names.
  void export_sales_lines();

  // The bounds the query uses ("2016-8-1"), made from the pickers.
  const std::string& range_start_text() const { return m_start_text; }
  const std::string& range_end_text() const { return m_end_text; }

 private:
  Services& m_services;
  TextTableModel* m_model = nullptr;
  QTableView* m_list = nullptr;
  QDateEdit* m_start = nullptr;
  QDateEdit* m_end = nullptr;
  std::string m_start_text;
  std::string m_end_text;
};

}  // namespace kasvel
