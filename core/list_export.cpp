/*
 * Exports a list to an .xlsx workbook. export_rows asks for a file name, blocks the window's
 * closing and takes the rows. It then writes them under a progress window while letting window
 * messages through, reports the outcome and opens the file. The two export_list_to_excel forms
 * differ only in where the rows come from: a QTreeWidget's texts or a ready ListRows.
 * write_list_workbook writes a title row, then one row per data row, and its result decides
 * between the failure box and the success notice.
 */
#include "list_export.h"

#include "close_blocker.h"
#include "event_pump.h"
#include "export_progress_window.h"
#include "window_opener.h"
#include "workbook.h"

#include <QPointer>
#include <QTreeWidget>

#include <algorithm>
#include <cctype>
#include <memory>

namespace kasvel {
namespace {

constexpr const char* kSavedBox = "导出成功!";
constexpr const char* kSavedToast = "导出成功！";
constexpr const char* kFailed = "导出失败，文件没有保存：";

// Compares ASCII letters without regard to case; a text shorter than the ending never matches.
bool ends_with_nocase(const std::string& text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  return std::equal(ending.begin(), ending.end(), text.end() - static_cast<long>(ending.size()),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

// The returned ListRows reads from rows by reference, so rows must outlive it; a cell past a row's
// end reads as empty.
ListRows rows_of(const std::vector<std::vector<std::string>>& rows) {
  return {rows.size(), [&rows](std::size_t j, std::size_t k) -> std::string_view {
            return k < rows[j].size() ? std::string_view(rows[j][k]) : std::string_view();
          }};
}

// The whole export: the save dialog (cancel: nothing happens), the
// progress window, the workbook, then the notice and the opening of the
// file. `take_rows` gives the rows once a file name was chosen.
bool export_rows(Services& services, QWidget& window, const std::vector<std::string>& titles,
                 const std::string& suggested_name, ExportNotice notice,
                 const std::function<ListRows()>& take_rows) {
  const std::string chosen =
      services.files.save_file_name(&window, {}, suggested_name, kWorkbookSaveFilter);
  // Cancelling the dialog returns false without any message.
  if (chosen.empty()) return false;
  const std::filesystem::path file = workbook_file_name(chosen);

  // The rows are written with window messages let through: the window
  // stays open until the export is done.
  CloseBlocker blocker(window);
  // Taken before the first message goes through: what is written is the
  // list as it stood when the user chose to export.
  const ListRows rows = take_rows();
  ListWorkbookOutcome outcome;
  {
    // The block ends the progress window's life before any notice appears or the file is opened.
    KeepActiveWindow keep(&window);
    auto progress = std::make_unique<ExportProgressWindow>(&window);
    progress->set_maximum(static_cast<int>(rows.count));
    progress->show();
    pump_pending_input();
    // The QPointer goes null if the progress window is destroyed while messages are pumped.
    // Advancing is then skipped rather than touching a deleted widget.
    QPointer<ExportProgressWindow> bar(progress.get());
    outcome = write_list_workbook(file, titles, rows, [&bar] {
      if (bar) bar->advance();
      pump_pending_input();
    });
  }
  if (!outcome.written) {
    // Telling the user it worked, or opening a file that is not there,
    // would leave them looking for an export that never happened.
    services.messages.ask(kFailed + file.string(), kNoticeTitle, Buttons::Ok, Icon::Warning);
    return false;
  }
  if (notice == ExportNotice::MessageBox)
    services.messages.tell(kSavedBox, kDefaultMessageTitle, Icon::Information);
  else
    services.toast.show(kSavedToast);
  services.processes.open_document(file.string());
  return true;
}

}  // namespace

// Example: a.XLSX is kept, a.xls becomes a.xlsx, and report or a.csv gets .xlsx appended.
std::filesystem::path workbook_file_name(const std::string& chosen) {
  if (ends_with_nocase(chosen, ".xlsx")) return chosen;
  if (ends_with_nocase(chosen, ".xls")) return chosen.substr(0, chosen.size() - 4) + ".xlsx";
  return chosen + ".xlsx";
}

// Only top-level items are read, and each row has exactly `columns` cells, however many columns
// the list has.
std::vector<std::vector<std::string>> list_texts(const QTreeWidget& list, std::size_t columns) {
  std::vector<std::vector<std::string>> rows;
  rows.reserve(static_cast<std::size_t>(list.topLevelItemCount()));
  for (int i = 0; i < list.topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = list.topLevelItem(i);
    std::vector<std::string> row(columns);
    for (std::size_t k = 0; k < columns; ++k) row[k] = item->text(static_cast<int>(k)).toStdString();
    rows.push_back(std::move(row));
  }
  return rows;
}

ListWorkbookOutcome write_list_workbook(const std::filesystem::path& file,
                                        const std::vector<std::string>& titles,
                                        const std::vector<std::vector<std::string>>& rows,
                                        const std::function<void()>& after_row) {
  return write_list_workbook(file, titles, rows_of(rows), after_row);
}

ListWorkbookOutcome write_list_workbook(const std::filesystem::path& file,
                                        const std::vector<std::string>& titles,
                                        const ListRows& rows,
                                        const std::function<void()>& after_row) {
  TextWorkbookWriter writer(file);
  // Titles go in row 0 and data row j in row j + 1; each row writes as many cells as there are
  // titles.
  for (std::size_t k = 0; k < titles.size(); ++k) writer.write_text(0, static_cast<int>(k), titles[k]);
  for (std::size_t j = 0; j < rows.count; ++j) {
    for (std::size_t k = 0; k < titles.size(); ++k)
      writer.write_text(static_cast<int>(j + 1), static_cast<int>(k), rows.cell(j, k));
    if (after_row) after_row();
  }
  ListWorkbookOutcome outcome;
  // The outcome rests on close(): the error text is kept only when closing fails.
  outcome.written = writer.close();
  if (!outcome.written) outcome.error = writer.error();
  return outcome;
}

bool export_list_to_excel(Services& services, QWidget& window, const QTreeWidget& list,
                          const std::vector<std::string>& titles,
                          const std::string& suggested_name, ExportNotice notice) {
  std::vector<std::vector<std::string>> texts;
  // texts lives in this frame, so the view rows_of makes of it stays valid for the whole of
  // export_rows.
  return export_rows(services, window, titles, suggested_name, notice, [&] {
    texts = list_texts(list, titles.size());
    return rows_of(texts);
  });
}

bool export_list_to_excel(Services& services, QWidget& window, const ListRows& rows,
                          const std::vector<std::string>& titles,
                          const std::string& suggested_name, ExportNotice notice) {
  // Takes the caller's ListRows as it stands once a file name is chosen.
  return export_rows(services, window, titles, suggested_name, notice, [&] { return rows; });
}

}  // namespace kasvel
