#pragma once
// The desktop's dialogs for choosing a file to open or a name to save under.

#include <string>

class QWidget;

namespace kasvel {

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // The file the user picked, "" when the dialog was cancelled. `filter` is
  // in Qt's form: "Excel 工作簿 (*.xlsx *.xls)", several separated by ";;".
  virtual std::string open_file_name(QWidget* parent, const std::string& caption,
                                     const std::string& filter) = 0;
  // The file name chosen to save under, starting from `suggested`; "" when
  // cancelled.
  virtual std::string save_file_name(QWidget* parent, const std::string& caption,
                                     const std::string& suggested,
                                     const std::string& filter) = 0;
};

class QtFileDialogs : public FileDialogs {
 public:
  std::string open_file_name(QWidget* parent, const std::string& caption,
                             const std::string& filter) override;
  std::string save_file_name(QWidget* parent, const std::string& caption,
                             const std::string& suggested, const std::string& filter) override;
};

}  // namespace kasvel
