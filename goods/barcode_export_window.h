#pragma once
// The window that lists every goods code and writes the Code 128 picture of
// each into the folder tiaomatel/piliang of the run directory, or prints
// them one per page.

#include "services.h"

#include <QDialog>

#include <filesystem>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace kasvel {

class PrintUnit;
class TextBox;

// The folder the batch export writes into: run directory/tiaomatel/piliang.
// It comes with the run directory; the program never creates it.
std::filesystem::path barcode_export_folder(const std::filesystem::path& run_dir);

class BarcodeExportWindow : public QDialog {
 public:
  // Lists the goods once it is shown.
  explicit BarcodeExportWindow(Services& services, QWidget* parent = nullptr);
  ~BarcodeExportWindow() override;

  // Fills the list with the code, name and category of every goods row.
  void list_goods_barcodes();
  // Lists the goods again and writes the picture of each code as
  // "<n>_<code>.jpg" (BMP bytes), n counting the rows from 1. A code that
  // gives no picture, or no safe file name, gets no file; the export goes on.
  void export_all_barcodes();
  // Prints the picture of each listed code on a page of its own, on the
  // program's default printer.
  void print_all_barcodes();
  // Shows the export folder in the desktop's file manager.
  void open_export_folder();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void create_controls();
  void show_picture(const QImage& picture);
  void append_row(const std::string& code, const std::string& name,
                  const std::string& category);

  QTreeWidget* m_list;
  QProgressBar* m_progress;
  TextBox* m_code_box;
  QLabel* m_picture_box;
  QPushButton* m_export_button;
  QToolButton* m_export_picture_button;
  QLabel* m_folder_link;
  QPushButton* m_print_button;
  Services& m_services;
  std::unique_ptr<PrintUnit> m_printer;  // "打印机1"
  bool m_busy = false;
};

}  // namespace kasvel
