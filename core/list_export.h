#pragma once
// The export of a report list to a workbook, one procedure for every window
// that offers it: the user picks a file name, row 1 gets the window's
// titles, each following row one row of the list, every cell a text cell
// (codes with leading zeros, long numbers and dates arrive as the list shows
// them), a progress window follows the rows, and the written file is opened
// with the desktop's program for it.

#include "services.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QTreeWidget;
class QWidget;

namespace kasvel {

// How a window confirms a finished export.
enum class ExportNotice {
  MessageBox,  // "导出成功!" in a box titled "信息："
  Toast,       // "导出成功！" in a 300 x 100 toast
};

// The filter of the save dialog: exports are always .xlsx.
inline constexpr const char* kWorkbookSaveFilter = "Excel 工作簿 (*.xlsx)";

// The name an export is written under. Exports are .xlsx workbooks: a name
// typed with the older ".xls" ending gets ".xlsx" in its place (an .xlsx
// workbook under an .xls name makes the spreadsheet program complain that
// the contents do not match the name), any other name gets ".xlsx" added.
std::filesystem::path workbook_file_name(const std::string& chosen);

// The texts of the first `columns` columns of every top-level row of the
// list, in order; a column the list does not have reads "".
std::vector<std::vector<std::string>> list_texts(const QTreeWidget& list, std::size_t columns);

// The rows an export writes: how many, and the text of each cell (valid
// until the export is done; the caller keeps the rows unchanged meanwhile).
struct ListRows {
  std::size_t count = 0;
  std::function<std::string_view(std::size_t row, std::size_t column)> cell;
};

struct ListWorkbookOutcome {
  bool written = false;
  std::string error;  // why not, in the workbook library's words
};

// Writes the titles into row 1 and row j of `rows` into row j + 1, as many
// columns as there are titles, every cell a text cell. `after_row` runs after
// each list row (progress, message pump). Nothing is left under the name
// unless the whole workbook was written.
ListWorkbookOutcome write_list_workbook(const std::filesystem::path& file,
                                        const std::vector<std::string>& titles,
                                        const std::vector<std::vector<std::string>>& rows,
                                        const std::function<void()>& after_row = {});
ListWorkbookOutcome write_list_workbook(const std::filesystem::path& file,
                                        const std::vector<std::string>& titles,
                                        const ListRows& rows,
                                        const std::function<void()>& after_row = {});

// The whole export from `window`: the save dialog (cancel: nothing happens),
// the progress window over `window`, the workbook, then the notice and the
// opening of the file. When the file could not be written the user is told
// so and nothing is opened. `window` cannot be closed while the export
// runs. True when a file was written.
bool export_list_to_excel(Services& services, QWidget& window, const QTreeWidget& list,
                          const std::vector<std::string>& titles,
                          const std::string& suggested_name, ExportNotice notice);
// The same for rows kept outside a list widget (a list shown through a
// model): they must not change until the export returns.
bool export_list_to_excel(Services& services, QWidget& window, const ListRows& rows,
                          const std::vector<std::string>& titles,
                          const std::string& suggested_name, ExportNotice notice);

}  // namespace kasvel
