#pragma once
// The goods import: previews the goods of a workbook chosen beforehand and
// stores them in the goods table in one go.

#include "goods_sheet.h"
#include "services.h"

#include <QDialog>

#include <string>

class QPushButton;
class QStatusBar;
class QToolButton;
class QTreeView;

namespace kasvel {

// The filter of the dialog that chooses the workbook to import.
inline constexpr const char* kGoodsImportFilter = "Excel 工作簿 (*.xlsx *.xls)";

class ProductImportWindow : public QDialog {
 public:
  // Reads `file` (an .xlsx or .xls workbook) into the preview at once.
  ProductImportWindow(Services& services, std::string file, QWidget* parent = nullptr);

  // Handlers (public so tests reach them).
  // Fills the preview from the first sheet of the file.
  void load_import_preview();
  // Stores the previewed goods, tells the user how many were stored and
  // which rows could not be, and closes the window; after a failure that
  // stored nothing the window stays open for another try.
  void import_goods_rows();

 private:
  void create_controls();
  void show_status(const std::string& text);

  Services& m_services;
  std::string m_file;
  GoodsSheet m_goods;
  class PreviewModel;
  PreviewModel* m_model = nullptr;

  QTreeView* m_preview = nullptr;
  QStatusBar* m_status = nullptr;
  QPushButton* m_import_button = nullptr;
  QPushButton* m_import_super_button = nullptr;
  QToolButton* m_import_picture_button = nullptr;
  bool m_busy = false;
};

}  // namespace kasvel
