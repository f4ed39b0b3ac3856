#pragma once
// The member import: previews the members of a workbook chosen beforehand
// and stores them as new members in one go, then has the member list
// reloaded and closes.

#include "member_import.h"

#include <QDialog>

#include <functional>
#include <string>

class QStatusBar;
class QTreeWidget;

namespace kasvel {

struct Services;

// The filter of the dialog that chooses the workbook to import.
inline constexpr const char* kMemberImportFilter = "Excel 工作簿 (*.xlsx *.xls)";

class MemberImportWindow : public QDialog {
  Q_OBJECT

 public:
  // Reads `file` (an .xlsx or .xls workbook) into the preview at once, before
  // the window takes any click. `stored` runs after members were stored (the
  // member manager reloads its list).
  MemberImportWindow(Services& services, std::string file, std::function<void()> stored = {},
                     QWidget* parent = nullptr);

  // Fills the preview from the first sheet of the file.
  void load_import_preview();
  // Stores the previewed members, tells the user how many were stored and
  // which rows were skipped, and closes; after a failure that stored
  // nothing the window stays open for another try.
  void import_member_rows();

 private:
  void create_controls();
  void show_status(const std::string& text);

  Services& m_services;
  std::string m_file;
  std::function<void()> m_stored;
  MemberSheetRows m_rows;
  bool m_readable = false;
  bool m_busy = false;

  QTreeWidget* m_preview = nullptr;
  QStatusBar* m_status = nullptr;
};

}  // namespace kasvel
