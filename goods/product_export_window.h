#pragma once
// The goods export: lists every goods row and writes them all into a new
// workbook in the layout the goods import reads.

#include "services.h"

#include <QDialog>

class QPushButton;
class QToolButton;
class QTreeWidget;

namespace kasvel {

class ProductExportWindow : public QDialog {
 public:
  // Lists the goods at once.
  explicit ProductExportWindow(Services& services, QWidget* parent = nullptr);

  // Handlers (public so tests reach them).
  // Lists every goods row; the export controls work once the goods are
  // listed. A read that failed is told and leaves the list as it was.
  void fill_goods_export_list();
  // Writes the listed goods under the export titles into a workbook the
  // user names, opens it and closes the window. When the file cannot be
  // written the user is told so and the window stays open.
  void export_goods_to_excel();

 private:
  void create_controls();

  Services& m_services;
  QTreeWidget* m_list = nullptr;
  QPushButton* m_export_button = nullptr;
  QToolButton* m_export_picture_button = nullptr;
  bool m_busy = false;
};

}  // namespace kasvel
