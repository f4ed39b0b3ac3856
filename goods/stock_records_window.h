#pragma once
// Lists the stock moves of one barcode or of one operation number.

#include "services.h"

#include <QDialog>

class QTreeWidget;

namespace kasvel {

class TextBox;

class StockRecordsWindow : public QDialog {
 public:
  explicit StockRecordsWindow(Services& services, QWidget* parent = nullptr);

  // The barcode box counts when it is filled, else the operation-number box
  // (also when empty). Both boxes are emptied afterwards.
  void query_stock_records();

 private:
  Services& m_services;
  TextBox* m_barcode = nullptr;
  TextBox* m_number = nullptr;
  QTreeWidget* m_list = nullptr;
};

}  // namespace kasvel
