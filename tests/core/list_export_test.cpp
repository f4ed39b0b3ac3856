// The export of a report list: the file really written, the notices, the
// opening of the file, and the failure paths.

#include "list_export.h"
#include "python_workbooks.h"
#include "test_services.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kasvel {
namespace {

using namespace test;
namespace fs = std::filesystem;

// The cells of the first sheet of each .xlsx file, as read_xlsx_cells gives
// them, read in one Python run: starting Python and openpyxl once per file
// costs most of a second.
std::vector<QJsonArray> read_xlsx_cells_of(const std::vector<fs::path>& files) {
  // One Python run reads every file and writes one JSON array per file, in argument order. Each
  // cell carries its row, column, value, openpyxl data type and number format. ensure_ascii=False
  // keeps Chinese text as UTF-8 instead of escapes.
  static const char* kScript = R"(
import sys, json, openpyxl
out = []
for name in sys.argv[1:]:
    ws = openpyxl.load_workbook(name).worksheets[0]
    cells = []
    for row in ws.iter_rows():
        for cell in row:
            cells.append({'row': cell.row, 'column': cell.column, 'value': cell.value,
                          'type': cell.data_type, 'format': cell.number_format})
    out.append(cells)
json.dump(out, sys.stdout, ensure_ascii=False)
)";
  QStringList arguments;
  for (const fs::path& file : files) arguments << QString::fromStdString(file.string());
  // If the output does not parse, the array is empty and so is the result; callers catch this
  // through their size checks.
  const QJsonDocument read = QJsonDocument::fromJson(run_python(kScript, {}, arguments));
  std::vector<QJsonArray> sheets;
  for (const QJsonValue& sheet : read.array()) sheets.push_back(sheet.toArray());
  return sheets;
}

class ListExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // "-" marks that no toast came: tests expect last_text to still be "-" on cancel and on
    // failure.
    toast.show("-");  // stands as the last text until the window shows a toast
    // The list has four columns but the export is given three titles, so the fourth column shows
    // what is left out. The window parents the list and deletes it.
    list = new QTreeWidget(&window);
    list->setColumnCount(4);
  }
  fs::path file(const std::string& name) const { return fs::path(dir.path().toStdString()) / name; }
  void add_row(const QStringList& texts) { new QTreeWidgetItem(list, texts); }
  // The answer is queued for the fake file dialog; an empty answer stands for cancel. The
  // suggested name is the fixed time text that the first test checks for.
  bool export_to(const std::string& answer, ExportNotice notice = ExportNotice::MessageBox,
                 const std::vector<std::string>& titles = {"单号", "时间", "金额"}) {
    tsv.files.answers.push_back(answer);
    return export_list_to_excel(tsv.services, window, *list, titles, "2016年8月11日6时20分30秒",
                                notice);
  }
  // The first sheet as {(row, column): value}.
  std::map<std::pair<int, int>, QString> cells_of(const fs::path& path) {
    std::map<std::pair<int, int>, QString> out;
    for (const QJsonValue& v : read_xlsx_cells(path)) {
      const QJsonObject c = v.toObject();
      if (c["value"].isNull()) continue;
      EXPECT_EQ(c["type"].toString(), "s");
      EXPECT_EQ(c["format"].toString(), "@");
      out[{c["row"].toInt(), c["column"].toInt()}] = c["value"].toString();
    }
    return out;
  }

  TestDatabase tdb;
  TestServices tsv{tdb};
  RecordingToast& toast = tsv.toast;
  QTemporaryDir dir;
  QDialog window;
  QTreeWidget* list = nullptr;
};

TEST_F(ListExportTest, WritesTitlesAndRowsAsTextAndOpensTheFile) {
  add_row({"007", "2016-08-11 06:20:30", "12.50", "not exported"});
  add_row({"6939219123456", "", "-3", "x"});
  ASSERT_TRUE(export_to(file("sales.xlsx").string()));

  ASSERT_EQ(tsv.files.asked.size(), 1u);
  EXPECT_TRUE(tsv.files.asked[0].save);
  EXPECT_EQ(tsv.files.asked[0].suggested, "2016年8月11日6时20分30秒");
  EXPECT_NE(tsv.files.asked[0].filter.find("*.xlsx"), std::string::npos);

  const std::map<std::pair<int, int>, QString> want = {
      {{1, 1}, "单号"},  {{1, 2}, "时间"}, {{1, 3}, "金额"},
      {{2, 1}, "007"},   {{2, 2}, "2016-08-11 06:20:30"}, {{2, 3}, "12.50"},
      {{3, 1}, "6939219123456"}, {{3, 3}, "-3"},
  };
  EXPECT_EQ(cells_of(file("sales.xlsx")), want);  // the fourth list column is left out

  ASSERT_EQ(tsv.messages.shown.size(), 1u);
  EXPECT_EQ(tsv.messages.shown[0].text, "导出成功!");
  EXPECT_EQ(tsv.messages.shown[0].title, "信息：");
  EXPECT_EQ(tsv.messages.shown[0].icon, Icon::Information);
  EXPECT_EQ(tsv.processes.documents, std::vector<std::string>{file("sales.xlsx").string()});
}

TEST_F(ListExportTest, EmptyListGivesTheTitleRowAndTheToast) {
  ASSERT_TRUE(export_to(file("empty.xlsx").string(), ExportNotice::Toast));
  const std::map<std::pair<int, int>, QString> want = {
      {{1, 1}, "单号"}, {{1, 2}, "时间"}, {{1, 3}, "金额"}};
  EXPECT_EQ(cells_of(file("empty.xlsx")), want);
  EXPECT_EQ(toast.last_text(), "导出成功！");
  EXPECT_TRUE(tsv.messages.shown.empty());
}

// Typed names get the .xlsx ending: .xls in any case is replaced, .xlsx is kept, and any other
// name has .xlsx appended, as "e.txt" becoming "e.txt.xlsx" shows.
TEST_F(ListExportTest, NamesGetTheXlsxEnding) {
  struct Case {
    const char* typed;
    const char* written;
  };
  const Case cases[] = {
      {"a.xls", "a.xlsx"}, {"b.XLS", "b.xlsx"}, {"c", "c.xlsx"}, {"d.xlsx", "d.xlsx"},
      {"e.txt", "e.txt.xlsx"},
  };
  add_row({"1", "2", "3"});
  std::vector<fs::path> written;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    tsv.processes.documents.clear();
    ASSERT_TRUE(export_to(file(c.typed).string()));
    EXPECT_TRUE(fs::exists(file(c.written)));
    EXPECT_EQ(tsv.processes.documents, std::vector<std::string>{file(c.written).string()});
    written.push_back(file(c.written));
  }
  // The typed .xls name itself is never written.
  EXPECT_FALSE(fs::exists(file("a.xls")));

  const std::vector<QJsonArray> sheets = read_xlsx_cells_of(written);
  ASSERT_EQ(sheets.size(), std::size(cases));
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    SCOPED_TRACE(cases[i].typed);
    // Six cells per file: the three titles and the three values of the one row.
    EXPECT_EQ(sheets[i].size(), 6);
  }
}

TEST_F(ListExportTest, CancelWritesAndShowsNothing) {
  add_row({"1", "2", "3"});
  // An empty answer returns false, writes no file, opens nothing, shows neither box nor toast, and
  // leaves no progress window behind.
  EXPECT_FALSE(export_to(""));
  EXPECT_TRUE(tsv.messages.shown.empty());
  EXPECT_TRUE(tsv.processes.documents.empty());
  EXPECT_EQ(toast.last_text(), "-");
  EXPECT_FALSE(window.findChild<QWidget*>(QStringLiteral("进度条EX1")));
}

TEST_F(ListExportTest, UnwritableFolderIsAFailureAndOpensNothing) {
  { std::ofstream(file("plain")) << "x"; }  // a file, so no folder of that name can be written
  add_row({"1", "2", "3"});
  const fs::path target = file("plain") / "sales.xlsx";
  // Even when a toast is asked for, a failure is shown in a warning box naming the path, and no
  // toast is shown.
  EXPECT_FALSE(export_to(target.string(), ExportNotice::Toast));
  ASSERT_EQ(tsv.messages.shown.size(), 1u);
  EXPECT_EQ(tsv.messages.shown[0].text, "导出失败，文件没有保存：" + target.string());
  EXPECT_EQ(tsv.messages.shown[0].icon, Icon::Warning);
  EXPECT_EQ(toast.last_text(), "-");
  EXPECT_TRUE(tsv.processes.documents.empty());
  // The progress window is gone with the export.
  EXPECT_FALSE(window.findChild<QWidget*>(QStringLiteral("进度条EX1")));
}

// The close event is posted before the export starts, so it arrives while the export is pumping
// messages; the window is still visible afterwards, so the close was refused during the export.
TEST_F(ListExportTest, TheWindowCannotBeClosedWhileItExports) {
  for (int i = 0; i < 5; ++i) add_row({QString::number(i), "t", "1"});
  window.show();
  // Delivered by the first message pump of the export.
  QCoreApplication::postEvent(&window, new QCloseEvent);
  ASSERT_TRUE(export_to(file("a.xlsx").string()));
  EXPECT_TRUE(window.isVisible());
  // Once the export is done the window closes as usual.
  window.close();
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace kasvel
