#pragma once
// The progress of an export to a workbook, shown over the exporting window.

#include <QWidget>

class QProgressBar;

namespace kasvel {

class ExportProgressWindow : public QWidget {
 public:
  // `owner` is the window that exports: the progress stays above it and goes
  // with it. Not shown until the caller shows it (not modal).
  explicit ExportProgressWindow(QWidget* owner);

  // The number of rows to be written.
  void set_maximum(int rows);
  // The number of the row just written.
  void set_position(int row);
  // One more row written.
  void advance();

 private:
  QProgressBar* m_progress;
};

}  // namespace kasvel
